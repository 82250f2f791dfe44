#include "module/paramBackup/CUDiskMng.h"

#include <spdlog/spdlog.h>

#include "module/base/simulator/CBasicData.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/services/CServiceManager.h"

void CUDiskMng::startUDiskDetect() {
    core::CServiceManager* services = CCenterManager::getInstance().GetServiceManager();
    service::CUsbDriveMonitorService* monitor =
        services != nullptr ? services->GetUsbDeviceMonitor() : nullptr;
    if (monitor == nullptr) {
        spdlog::error("CUDiskMng::startUDiskDetect: no USB drive monitor");
        return;
    }
    std::weak_ptr<CUDiskMng> weak = weak_from_this();
    monitor->AddEventHandler([weak](service::SUsbEvent event) {
        if (auto self = weak.lock()) {
            self->HandleUsbEvent(event);
        }
    });
}

void CUDiskMng::HandleUsbEvent(const service::SUsbEvent& event) {
    if (event.port != service::UsbPort1 && event.port != service::UsbPort2) {
        return;
    }
    if (event.kind == service::SUsbEvent::PortChange) {
        spdlog::info("CUDiskMng usb port {} connected {}", static_cast<int>(event.port), event.connected);
        if (m_basic != nullptr) {
            m_basic->setUDiskConnectInfo(event.connected, static_cast<EUSBID>(event.port));
        }
        if (event.connected == 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_partitions.begin(); it != m_partitions.end();) {
                it = it->first.first == event.port ? m_partitions.erase(it) : std::next(it);
            }
        }
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_partitions[{static_cast<uint8_t>(event.port), event.partition}] = event.state;
}

uint8_t CUDiskMng::partitionState(service::EUsbPortId port, uint8_t partition) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_partitions.find({static_cast<uint8_t>(port), partition});
    return it != m_partitions.end() ? it->second : static_cast<uint8_t>(service::PartitionNoState);
}
