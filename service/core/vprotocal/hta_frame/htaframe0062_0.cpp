#include <spdlog/spdlog.h>

#include "core/channel/UartParam.h"
#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"

namespace {
constexpr size_t kOffPort = 0;
constexpr size_t kOffBaudCode = 4;
constexpr size_t kOffSetting3 = 6;
constexpr size_t kOffSetting2 = 7;
constexpr size_t kOffSetting4 = 8;
}  // namespace

// Serial-port parameters of one port, kept for answer 007c; the port itself is not changed.
class CHostToArmFrame006200 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        CBasicData* basic = basicData();
        if (basic == nullptr) {
            return {};
        }
        tagSUartParam param;
        param.words = {getDataCopied<uint16_t>(kOffBaudCode), getDataCopied<uint8_t>(kOffSetting2),
                       getDataCopied<uint8_t>(kOffSetting3), getDataCopied<uint8_t>(kOffSetting4)};
        basic->SetUartParam(getDataCopied<uint8_t>(kOffPort), param);
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame006200);
