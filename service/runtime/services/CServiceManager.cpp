#include "runtime/services/CServiceManager.h"

#include "runtime/services/CEventDispatcherService.h"
#include "runtime/services/CUsbDriveMonitorService.h"

namespace core {

CServiceManager::CServiceManager(const SDependencies&) {
    m_dispatcher = std::make_unique<service::CEventDispatcherService>();
    m_dispatcher->Start();
    m_usbMonitor = std::make_unique<service::CUsbDriveMonitorService>(m_dispatcher.get());
    m_usbMonitor->SetPaused(true);
    m_usbMonitor->Start();
}

CServiceManager::~CServiceManager() {
    if (m_usbMonitor) {
        m_usbMonitor->Stop();
        m_usbMonitor.reset();
    }
    if (m_dispatcher) {
        m_dispatcher->Stop();
        m_dispatcher.reset();
    }
}

}  // namespace core
