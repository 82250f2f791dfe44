#include "module/og/backgroundImage/CBackgroundImageProcess.h"

#include <spdlog/spdlog.h>

#include "module/progressInfo/StartupStepReport.h"

void CBackgroundImageProcess::updateProcessInfo() {
    if (m_operate != EImageOperate_Apply) {
        spdlog::warn("CBackgroundImageProcess operation {} not handled", static_cast<int>(m_operate));
        return;
    }
    reportStartupStep(DEVICE_STARTUP_STEP_BACKGROUND, startupStatus::kRunning);
    spdlog::info("CBackgroundImageProcess apply stored background images of {} groups", m_groups.size());
    reportStartupStep(DEVICE_STARTUP_STEP_BACKGROUND, startupStatus::kDone);
}
