#include "module/subBoard/CGetEdidEvent.h"

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/Clock.h"

void CGetEdidEvent::setProgress(uint16_t state, uint16_t progress) {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper != nullptr && helper->getBasicData() != nullptr) {
        helper->getBasicData()->setDeviceWorkStatusInfo(EDeviceWorkStatus_EdidReadBack, {state, progress});
    }
}

void CGetEdidEvent::updateProcessInfo() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper == nullptr) {
        return;
    }
    // Test and set in one step: two requests at once must not both start a detection.
    if (!helper->claimDeviceWorkStatus(EDeviceWorkStatus_EdidReadBack)) {
        return;
    }
    CArmToFpgaFrame& fpga = *helper->getArmToFpgaFrame();
    fpga.getRcvPortCnt() = 0;
    uint16_t asked = 0;
    fpga.detectEDID(asked);
    fpga.getDetectPortCnt() = asked;
    const SScreenGroupId group(0);
    setProgress(kRunning, 0);
    activeProgressInfo(EDeviceWorkStatus_EdidReadBack, group);
    platform::clock().sleepFor(kFirstPause);

    int32_t elapsedMs = 0;
    while (asked != 0 && elapsedMs < kWaitLimitMs) {
        const uint16_t received = fpga.getRcvPortCnt().load();
        if (received >= asked) {
            spdlog::info("debugedid CGetEdidEvent - EDID detection completed: {}/{}", received, asked);
            break;
        }
        setProgress(kRunning, static_cast<uint16_t>(static_cast<uint32_t>(received) * kFullProgress / asked));
        activeProgressInfo(EDeviceWorkStatus_EdidReadBack, group);
        platform::clock().sleepFor(kPollPause);
        elapsedMs += static_cast<int32_t>(kPollPause.count());
        spdlog::info("debugedid - waiting... {}/{} ports, {}ms elapsed", received, asked, elapsedMs);
    }
    spdlog::info("======================debugedid getEdidevnet res={} ========================", 0);
    setProgress(0, kFullProgress);
    helper->setDeviceWorkStatus(EDeviceWorkStatus_EdidReadBack, 0);
    activeProgressInfo(EDeviceWorkStatus_EdidReadBack, group);

    auto push = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload01c5");
    if (push) {
        push->setCmdIDAndInterface(m_cmdId, m_interface);
        IDataToHost::pushSharedPtrToHost({push}, UM_Direct);
    }
}
