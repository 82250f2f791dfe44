#include <thread>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/upgrade/CUpgradeFileProcess.h"

namespace {
constexpr size_t kOffIndex = 0;
constexpr size_t kOffListKind = 2;
}  // namespace

// Starts the upgrade of a file the USB-disk scan listed. Copying and checking the file takes
// long, so it runs on a thread of its own with copies of what it needs.
class CHostToArmFrame00a101 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        logFrame();
        const uint8_t index = getDataCopied<uint8_t>(kOffIndex);
        const int kind = getDataCopied<uint8_t>(kOffListKind) != 0 ? 1 : 0;
        spdlog::info("{}: index {} list {}", getClassName(), index, kind);
        std::thread([index, kind] {
            CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
            CUpgradeFileProcess* upgrade = helper != nullptr ? helper->getUDiskUpgrade() : nullptr;
            if (upgrade == nullptr) {
                return;
            }
            upgrade->init();
            upgrade->SelectUpgradePath(index, kind);
        }).detach();
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame00a101);
