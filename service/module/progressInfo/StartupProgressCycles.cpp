#include "module/progressInfo/StartupProgressCycles.h"

#include <spdlog/spdlog.h>

#include "module/progressInfo/CDeviceBootManger.h"

void runStartupProgressCycles(CDeviceBootManger& bootManager, const std::function<bool()>& paramReady,
                              const std::function<void()>& pushNow) {
    do {
        bool changed = bootManager.waitUtilStartupInfoPush();
        uint8_t step = bootManager.getDeviceStartupStep();
        uint16_t stepStatus = bootManager.getDeviceStartupStepStatus();
        uint16_t progress = bootManager.getDeviceStartupProgress();
        if (CDeviceBootManger::baseProgressOfStep(step) == 0) {
            spdlog::error("");
        } else {
            if (changed && stepStatus == startupStatus::kStepFailed &&
                (step == DEVICE_STARTUP_STEP_FPGA_LINK || step == DEVICE_STARTUP_STEP_BOARD_STATUS)) {
                bootManager.setDeviceStartupStatus(startupStatus::kStartupFailed);
            }
            progress = CDeviceBootManger::nextProgress(progress, step, stepStatus, changed);
        }
        bootManager.setDeviceStartupProgress(progress);
        if (pushNow) {
            pushNow();
        }
    } while (!(paramReady && paramReady()));
}
