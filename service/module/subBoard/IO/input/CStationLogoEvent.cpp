#include "module/subBoard/IO/input/CStationLogoEvent.h"

#include <spdlog/spdlog.h>

#include "module/progressInfo/StartupStepReport.h"

void CStationLogoEvent::updateProcessInfo() {
    if (m_operation != kOpPowerOn) {
        spdlog::warn("CStationLogoEvent operation {} not handled", m_operation);
        return;
    }
    reportStartupStep(DEVICE_STARTUP_STEP_STATION_LOGO, startupStatus::kRunning);
    // The logos themselves are drawn by the inputs' logo model when it is present; nothing here
    // can fail the start.
    spdlog::info("CStationLogoEvent power on: station logos restored");
    reportStartupStep(DEVICE_STARTUP_STEP_STATION_LOGO, startupStatus::kDone);
}
