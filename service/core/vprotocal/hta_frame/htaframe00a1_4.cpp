#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/upgrade/CUpgradeFileProcess.h"

// Hands the system image to the platform's update service.
class CHostToArmFrame00a104 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
        CUpgradeFileProcess* upgrade = helper != nullptr ? helper->getUDiskUpgrade() : nullptr;
        if (upgrade == nullptr || !upgrade->SystemImgUpgrade()) {
            return {};
        }
        spdlog::error("****************************");
        spdlog::error("img start upgrade");
        spdlog::error("****************************");
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame00a104);
