#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/CommandRunner.h"
#include "runtime/services/BaseService.h"
#include "runtime/services/CEventDispatcherService.h"

namespace service {

enum EUsbPortId : uint8_t {
    UsbPort1 = 1,
    UsbPort2 = 2,
    UsbPortNone = 3,
};

enum EPartitionState : uint8_t {
    PartitionChecking = 0,
    PartitionCheckFailed = 1,
    PartitionMounted = 2,
    PartitionNoState = 3,
};

struct SStoragePartition {
    std::string devNode;
    std::string volumeId;  // "major,minor" of the partition's block device
    uint8_t number = 1;
    std::string uuid;
    std::string label;
    std::string fsType;
    uint8_t state = PartitionNoState;
    std::string mountPath;
};

struct SUsbPort {
    std::string kernelPath;  // as the kernel names it ("/sys/devices/...")
    EUsbPortId id = UsbPortNone;
    bool connected = false;
    std::string devNode;
    std::vector<SStoragePartition> partitions;
};

struct SUsbEvent {
    enum Kind : uint8_t { PortChange = 0, PartitionChange = 1 };
    uint8_t kind = PortChange;
    EUsbPortId port = UsbPortNone;
    uint8_t connected = 0;
    uint8_t partition = 0;  // 0: every partition of the drive
    uint8_t state = PartitionNoState;

    bool operator==(const SUsbEvent& o) const {
        return std::tie(kind, port, connected, partition, state) ==
               std::tie(o.kind, o.port, o.connected, o.partition, o.state);
    }
};

// Follows the two USB ports for memory sticks: which port has a device, which disk and
// partitions the kernel made for it (kernel hot-plug messages) and how far the storage daemon got
// with checking and mounting them (its log, read from logcat).
class CUsbDriveMonitorService : public BaseService<1> {
  public:
    using Handler = std::function<void(SUsbEvent)>;

    static constexpr size_t kQueueSlots = 64;
    static constexpr size_t kQueueLimit = kQueueSlots - 1;
    static constexpr size_t kUeventMax = 1024;
    static constexpr size_t kLogcatRead = 512;
    static constexpr const char* kPort1Path = "/sys/devices/platform/fe3c0000.usb/usb2/2-1/2-1.2";
    static constexpr const char* kPort2Path = "/sys/devices/platform/fe3c0000.usb/usb2/2-1/2-1.1";

    explicit CUsbDriveMonitorService(CEventDispatcherService* dispatcher);
    ~CUsbDriveMonitorService() override;

    void AddEventHandler(Handler handler);
    std::tuple<bool, std::string, std::vector<SStoragePartition>> FindDrive(EUsbPortId port);
    std::pair<bool, SStoragePartition> FindPartition(EUsbPortId port, uint8_t number);

    bool SubmitLinuxUeventMessage(std::string text);
    bool SubmitAndroidLogcatMessage(std::string text);
    void ResetAllPorts();

    void StartLinuxUeventListener();
    void StopLinuxUeventListener();
    void StartAndroidLogcatListener();
    void StopAndroidLogcatListener();
    void StartWinBroadcastListener();
    void StopWinBroadcastListener();

    std::optional<SUsbEvent> ParseLinuxUeventMessage(const std::string& text);
    std::optional<SUsbEvent> ParseAndroidLogcatMessage(const std::string& line);

    bool LogcatListenerRunning();

  protected:
    void OnStart() override;
    void OnStop() override;
    void OnPause() override;
    void OnResume() override;
    void Process() override;

  private:
    enum Source : uint8_t { SourceUevent = 0, SourceLogcat = 1, SourceNone = 3 };
    struct SMessage {
        uint8_t source = SourceNone;
        std::string text;
    };
    struct SListener {
        int64_t id = -1;
        std::unique_ptr<FdResourceGuard> guard;
    };

    bool submit(uint8_t source, std::string text);
    void onUeventReadable();
    void onLogcatReadable();
    void onLogcatEnded(int fd);
    void stopListener(SListener& listener, const char* what);
    void ownHandler(const SUsbEvent& event);
    void startCommon();

    CEventDispatcherService* m_dispatcher;
    SListener m_ueventListener;
    SListener m_logcatListener;
    SListener m_winListener;
    std::mutex m_listenerMutex;
    std::unique_ptr<platform::IProcess> m_logcatProcess;
    std::string m_logcatPending;

    std::array<SMessage, kQueueSlots> m_queue;
    std::atomic<uint32_t> m_readIndex{0};
    std::atomic<uint32_t> m_writeIndex{0};
    std::atomic<int32_t> m_pending{0};

    std::vector<Handler> m_handlers;
    std::mutex m_handlersMutex;
    std::array<SUsbPort, 3> m_ports;
    std::mutex m_portsMutex;
    std::set<EUsbPortId> m_waitingMount;
};

}  // namespace service
