#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "runtime/common/TypedIndex.h"

// A receiver of USB-disk requests; each acts on its own operation types and ignores the others.
class IUDiskReceiver {
  public:
    virtual ~IUDiskReceiver() = default;
    virtual void onUDiskRequest(uint8_t opType, const std::vector<uint8_t>& request, uint16_t cmdId,
                                const tagSInterface& iface) = 0;
};

// Requests between USB disks and the device (imports, upgrades, exports), one at a time: the
// command source, the request and the notification of the receivers happen under one lock.
class CUDiskMng {
  public:
    static constexpr size_t kBufferSize = 2048;
    // Where each direction keeps its operation type.
    static constexpr size_t kToDeviceOffOpType = 3;
    static constexpr size_t kToUDiskOffOpType = 0;

    static CUDiskMng& getInstance();
    // The upgrade and backup receivers join in this order.
    static constexpr int kUpgradePriority = 1;
    static constexpr int kBackupPriority = 2;

    void SetCmdSource(uint16_t cmdId, const tagSInterface& iface);
    // 1 when accepted, 0 when the request does not fit the command buffer.
    int UDiskFileToDevice(const std::vector<uint8_t>& request);
    int DeviceFileToUDisk(const std::vector<uint8_t>& request);
    // Served serially under the manager's lock: the caller holds it from SetCmdSource on.
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock<std::recursive_mutex>(m_mutex); }

    enum class EDirection { ToDevice, ToUDisk };
    // Hands a host request over on a thread of its own, with its own copies of the request, the
    // command identifier and the source; the manager serves such threads one at a time.
    static void handOverDetached(std::vector<uint8_t> request, EDirection direction, uint16_t cmdId,
                                 const tagSInterface& iface);

    void attachReceiver(IUDiskReceiver* receiver, int priority);
    void detachReceiver(IUDiskReceiver* receiver);
    uint8_t getLastOpType() const { return m_opType; }

  private:
    int take(const std::vector<uint8_t>& request, size_t opTypeOffset);

    std::recursive_mutex m_mutex;
    std::array<uint8_t, kBufferSize> m_buffer{};
    size_t m_length = 0;
    uint8_t m_opType = 0;
    uint16_t m_cmdId = 0;
    tagSInterface m_interface{};
    std::multimap<int, IUDiskReceiver*> m_receivers;
};
