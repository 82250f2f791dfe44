#include "module/og/osd/COsdEvent.h"

#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/progressInfo/StartupStepReport.h"

void COsdEvent::updateProcessInfo() {
    if (m_operation != kOpPowerOn) {
        spdlog::warn("COsdEvent operation {} not handled", m_operation);
        return;
    }
    reportStartupStep(DEVICE_STARTUP_STEP_OSD, startupStatus::kRunning);
    spdlog::info("COsdEvent power on: group {} text OSD {}", m_group.getValue(), m_osdId.getValue());
    if (CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current()) {
        helper->SetOsdPowerOnDoneStatus(true);
    }
    reportStartupStep(DEVICE_STARTUP_STEP_OSD, startupStatus::kDone);
}
