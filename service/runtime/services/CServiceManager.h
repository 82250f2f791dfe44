#pragma once

#include <memory>

class CDataManager;

namespace service {
class CEventDispatcherService;
class CUsbDriveMonitorService;
}  // namespace service

namespace core {

// Builds and owns the background services of the device service: the event dispatcher and the
// USB drive monitor (started paused; the main loop releases it with Resume once the USB-stick
// manager has added its handler).
class CServiceManager {
  public:
    struct SDependencies {
        CDataManager* dataManager = nullptr;
    };

    explicit CServiceManager(const SDependencies& dependencies);
    ~CServiceManager();
    CServiceManager(const CServiceManager&) = delete;
    CServiceManager& operator=(const CServiceManager&) = delete;

    service::CUsbDriveMonitorService* GetUsbDeviceMonitor() const { return m_usbMonitor.get(); }
    service::CEventDispatcherService* GetEventDispatcher() const { return m_dispatcher.get(); }

  private:
    std::unique_ptr<service::CEventDispatcherService> m_dispatcher;
    std::unique_ptr<service::CUsbDriveMonitorService> m_usbMonitor;
};

}  // namespace core
