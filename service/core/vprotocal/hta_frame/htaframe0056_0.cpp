#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"

namespace {
constexpr size_t kOffEnable = 0;
constexpr size_t kOffBright = 1;
}  // namespace

// Device-wide automatic brightness. Held only: the brightness the FPGA applies belongs to each
// output group and follows the back board.
class CHostToArmFrame005600 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        tagSDeviceStatusAutoBright value;
        value.enable = getDataCopied<uint8_t>(kOffEnable);
        value.bright = getDataCopied<uint8_t>(kOffBright);
        spdlog::info("enable={},bright = {}", value.enable, value.bright);
        if (CBasicData* basic = basicData()) {
            basic->SetAutoBright(value);
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame005600);
