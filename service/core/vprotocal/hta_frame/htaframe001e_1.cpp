#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"

// Switches the custom product type on or off.
class CHostToArmFrame001e01 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        const uint8_t enable = getDataCopied<uint8_t>(0);
        spdlog::info("CHostToArmFrame001e01 : set custom product enable {} ", enable);
        CSecurityData* security = securityData();
        if (security != nullptr && security->EnableCustomProductType(enable)) {
            security->notifySaveThread();
            pushToHost({"CUpload007e", "CUpload31b1"});
        }
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame001e01);
