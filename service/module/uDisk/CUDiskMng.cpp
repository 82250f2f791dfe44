#include "module/uDisk/CUDiskMng.h"

#include "module/uDisk/CUDiskReceivers.h"

#include <algorithm>
#include <thread>

#include <spdlog/spdlog.h>

CUDiskMng& CUDiskMng::getInstance() {
    static CUDiskMng manager;
    // The device's own receivers, there from the manager's first use for the life of the process.
    static CUDiskUpgrade upgrade;
    static CUDiskBackUpFile backup;
    static const bool attached = [] {
        manager.attachReceiver(&upgrade, kUpgradePriority);
        manager.attachReceiver(&backup, kBackupPriority);
        return true;
    }();
    (void)attached;
    return manager;
}

void CUDiskMng::SetCmdSource(uint16_t cmdId, const tagSInterface& iface) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_cmdId = cmdId;
    m_interface = iface;
}

int CUDiskMng::UDiskFileToDevice(const std::vector<uint8_t>& request) {
    return take(request, kToDeviceOffOpType);
}

int CUDiskMng::DeviceFileToUDisk(const std::vector<uint8_t>& request) {
    const int accepted = take(request, kToUDiskOffOpType);
    if (accepted != 0) {
        spdlog::info("dev to uDisk start");
    }
    return accepted;
}

int CUDiskMng::take(const std::vector<uint8_t>& request, size_t opTypeOffset) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (request.size() > kBufferSize) {
        spdlog::error("UDiskFileToDevice : buffer is is less than input msg");
        return 0;
    }
    m_buffer.fill(0);
    std::copy(request.begin(), request.end(), m_buffer.begin());
    m_length = request.size();
    m_opType = opTypeOffset < request.size() ? request[opTypeOffset] : 0;
    const std::vector<uint8_t> copy(m_buffer.begin(),
                                    m_buffer.begin() + static_cast<std::ptrdiff_t>(m_length));
    for (const auto& [priority, receiver] : m_receivers) {
        receiver->onUDiskRequest(m_opType, copy, m_cmdId, m_interface);
    }
    return 1;
}

void CUDiskMng::attachReceiver(IUDiskReceiver* receiver, int priority) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    for (const auto& entry : m_receivers) {
        if (entry.second == receiver) {
            return;
        }
    }
    m_receivers.emplace(priority, receiver);
}

void CUDiskMng::detachReceiver(IUDiskReceiver* receiver) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    for (auto it = m_receivers.begin(); it != m_receivers.end();) {
        it = it->second == receiver ? m_receivers.erase(it) : std::next(it);
    }
}

void CUDiskMng::handOverDetached(std::vector<uint8_t> request, EDirection direction, uint16_t cmdId,
                                 const tagSInterface& iface) {
    std::thread([request = std::move(request), direction, cmdId, iface] {
        CUDiskMng& manager = getInstance();
        auto held = manager.lock();
        manager.SetCmdSource(cmdId, iface);
        if (direction == EDirection::ToDevice) {
            manager.UDiskFileToDevice(request);
        } else {
            manager.DeviceFileToUDisk(request);
        }
    }).detach();
}
