#include "runtime/services/CUsbDriveMonitorService.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Clock.h"
#include "platform/DeviceRoot.h"
#include "platform/Uevent.h"

namespace fs = std::filesystem;

namespace service {
namespace {

constexpr const char* kServiceName = "UsbDriveMonitorService";
constexpr const char* kLogMarker = "public:";
constexpr auto kAuthorizeGap = std::chrono::seconds(1);
constexpr int kDecimal = 10;

const std::vector<std::string> kLogcatArgv = {"logcat", "-s", "vold,", "StorageManagerService", "-T", "1"};

// A decimal number; `fallback` for a missing or malformed text (the kernel always sends them).
unsigned long decimal(const std::string& text, unsigned long fallback) {
    if (text.empty()) {
        return fallback;
    }
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, kDecimal);
    return (end != nullptr && *end == '\0') ? v : fallback;
}

std::string valueOf(const std::map<std::string, std::string>& kv, const char* key) {
    auto it = kv.find(key);
    return it == kv.end() ? std::string() : it->second;
}

std::string stateText(uint8_t state) {
    switch (state) {
        case PartitionChecking:
            return "checking";
        case PartitionCheckFailed:
            return "check failed";
        case PartitionMounted:
            return "mounted";
        default:
            return "no state";
    }
}

void writeAuthorized(const std::string& file, const char* value, const std::string& name) {
    std::ofstream out(file);
    if (!out.is_open()) {
        spdlog::error("{}: Auth {} update failed", name, file);
        return;
    }
    out << value << "\n";
}

}  // namespace

CUsbDriveMonitorService::CUsbDriveMonitorService(CEventDispatcherService* dispatcher)
    : BaseService<1>(kServiceName), m_dispatcher(dispatcher) {
    m_ports[0].id = UsbPortNone;
    m_ports[1].kernelPath = kPort1Path;
    m_ports[1].id = UsbPort1;
    m_ports[2].kernelPath = kPort2Path;
    m_ports[2].id = UsbPort2;
    m_handlers.push_back([this](SUsbEvent event) { ownHandler(event); });
}

CUsbDriveMonitorService::~CUsbDriveMonitorService() {
    Stop();
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    m_ueventListener.guard.reset();
    m_logcatListener.guard.reset();
}

void CUsbDriveMonitorService::AddEventHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m_handlersMutex);
    m_handlers.push_back(std::move(handler));
}

std::tuple<bool, std::string, std::vector<SStoragePartition>> CUsbDriveMonitorService::FindDrive(
    EUsbPortId port) {
    std::lock_guard<std::mutex> lock(m_portsMutex);
    if (port < UsbPortNone && m_ports[port].connected) {
        return {true, m_ports[port].devNode, m_ports[port].partitions};
    }
    return {false, {}, {}};
}

std::pair<bool, SStoragePartition> CUsbDriveMonitorService::FindPartition(EUsbPortId port, uint8_t number) {
    std::lock_guard<std::mutex> lock(m_portsMutex);
    if (port < UsbPortNone && m_ports[port].connected) {
        for (const auto& p : m_ports[port].partitions) {
            if (p.number == number) {
                return {true, p};
            }
        }
    }
    return {false, SStoragePartition{}};
}

bool CUsbDriveMonitorService::submit(uint8_t source, std::string text) {
    uint32_t w = m_writeIndex.load(std::memory_order_relaxed);
    uint32_t r = m_readIndex.load(std::memory_order_acquire);
    if (w - r >= kQueueLimit) {
        if (source == SourceUevent) {
            spdlog::error("{}: Linux uevent msgs reached limit {}", Name(), kQueueLimit);
        } else {
            spdlog::error("{}: Android logcat msgs reached limit {}", Name(), kQueueLimit);
        }
        return false;
    }
    m_queue[w % kQueueSlots] = SMessage{source, std::move(text)};
    m_writeIndex.store(w + 1, std::memory_order_release);
    NotifyAllProcessCvs([this] { ++m_pending; });
    return true;
}

bool CUsbDriveMonitorService::SubmitLinuxUeventMessage(std::string text) {
    return submit(SourceUevent, std::move(text));
}

bool CUsbDriveMonitorService::SubmitAndroidLogcatMessage(std::string text) {
    return submit(SourceLogcat, std::move(text));
}

void CUsbDriveMonitorService::Process() {
    {
        std::unique_lock<std::mutex> lock(ProcessMutex());
        ProcessCv().wait(lock, [this] { return !m_running || m_paused || m_pending > 0; });
        if (!m_running) {
            return;
        }
    }
    while (!m_paused && m_pending > 0) {
        {
            std::lock_guard<std::mutex> lock(ProcessMutex());
            --m_pending;
        }
        SMessage message;
        uint32_t r = m_readIndex.load(std::memory_order_relaxed);
        if (r != m_writeIndex.load(std::memory_order_acquire)) {
            message.source = m_queue[r % kQueueSlots].source;
            message.text = std::move(m_queue[r % kQueueSlots].text);
            m_readIndex.store(r + 1, std::memory_order_release);
        }
        std::optional<SUsbEvent> event;
        if (message.source == SourceLogcat) {
            event = ParseAndroidLogcatMessage(message.text);
        } else if (message.source == SourceUevent) {
            event = ParseLinuxUeventMessage(message.text);
        }
        if (event) {
            std::lock_guard<std::mutex> lock(m_handlersMutex);
            for (auto& handler : m_handlers) {
                try {
                    handler(*event);
                } catch (const std::exception& e) {
                    spdlog::error("{}: handler threw: {}", Name(), e.what());
                }
            }
        }
        if (!m_running) {
            return;
        }
    }
}

std::optional<SUsbEvent> CUsbDriveMonitorService::ParseLinuxUeventMessage(const std::string& text) {
    KVParseOptions options{'=', '\0', false, '"', true};
    auto kv = ParseKeyValuePairs(text, options);
    std::string action = valueOf(kv, "ACTION");
    if (action != "add" && action != "remove") {
        spdlog::error("{}: Unparsable netlink message action {}", Name(), action);
        return std::nullopt;
    }
    bool add = action == "add";
    std::string devPath = "/sys" + valueOf(kv, "DEVPATH");
    std::string type = valueOf(kv, "DEVTYPE");
    if (type != "usb_device" && type != "usb_interface" && type != "disk" && type != "partition") {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(m_portsMutex);
    for (auto& port : m_ports) {
        if (port.kernelPath.empty() || devPath.compare(0, port.kernelPath.size(), port.kernelPath) != 0) {
            continue;
        }
        if (type == "usb_device") {
            port.connected = add;
            if (!add) {
                port.devNode.clear();
                port.partitions.clear();
            }
            spdlog::info("{}: USB{} port {}", Name(), static_cast<int>(port.id),
                         add ? "connected" : "disconnected");
            return SUsbEvent{SUsbEvent::PortChange, port.id, static_cast<uint8_t>(add), 0, PartitionNoState};
        }
        if (type == "usb_interface" && add && !port.connected) {
            port.connected = true;
            spdlog::info("{}: USB{} port reconnected", Name(), static_cast<int>(port.id));
            return SUsbEvent{SUsbEvent::PortChange, port.id, 1, 0, PartitionNoState};
        }
        if (type == "disk" && add) {
            port.devNode = (fs::path("/dev") / valueOf(kv, "SUBSYSTEM") / valueOf(kv, "DEVNAME")).string();
            port.partitions.resize(decimal(valueOf(kv, "NPARTS"), 0));
            spdlog::info("{}: USB{} drive partition count {}", Name(), static_cast<int>(port.id),
                         port.partitions.size());
            return std::nullopt;
        }
        if (type == "partition" && add) {
            auto n = static_cast<uint8_t>(decimal(valueOf(kv, "PARTN"), 0));
            if (n == 0 || n > port.partitions.size()) {
                spdlog::error("{}: USB{} drive partitionId{} exceeds total {}", Name(),
                              static_cast<int>(port.id), static_cast<int>(n), port.partitions.size());
                return std::nullopt;
            }
            auto& part = port.partitions[n - 1];
            part.devNode = (fs::path("/dev") / valueOf(kv, "SUBSYSTEM") / valueOf(kv, "DEVNAME")).string();
            part.volumeId = valueOf(kv, "MAJOR") + "," + valueOf(kv, "MINOR");
            part.state = PartitionChecking;
            part.number = n;
            spdlog::info("{}: USB{} drive partition{} checking", Name(), static_cast<int>(port.id),
                         static_cast<int>(n));
            if (n == port.partitions.size()) {
                return SUsbEvent{SUsbEvent::PartitionChange, port.id, 0, 0, PartitionChecking};
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<SUsbEvent> CUsbDriveMonitorService::ParseAndroidLogcatMessage(const std::string& line) {
    auto marker = line.find(kLogMarker);
    if (marker == std::string::npos) {
        return std::nullopt;
    }
    size_t start = marker + std::char_traits<char>::length(kLogMarker);
    uint8_t newState = PartitionNoState;
    char endChar = ' ';
    bool checkLine = false;
    if (line.find("vold") != std::string::npos) {
        if (line.find("TYPE=") == std::string::npos) {
            return std::nullopt;
        }
        newState = PartitionChecking;
        endChar = ':';
        checkLine = true;
    } else if (line.find("mounted") != std::string::npos) {
        newState = PartitionMounted;
    } else if (line.find("unmountable") != std::string::npos) {
        newState = PartitionCheckFailed;
    } else {
        return std::nullopt;
    }
    auto end = line.find(endChar, start);
    std::string volumeId = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    KVParseOptions options{'=', ' ', true, '"', true};
    auto attrs = ParseKeyValuePairs(line, options);

    std::lock_guard<std::mutex> lock(m_portsMutex);
    for (auto& port : m_ports) {
        for (auto& part : port.partitions) {
            if (part.volumeId != volumeId) {
                continue;
            }
            if (checkLine) {
                part.uuid = valueOf(attrs, "UUID");
                part.label = valueOf(attrs, "LABEL");
                part.fsType = valueOf(attrs, "TYPE");
                part.mountPath = (fs::path("/storage") / part.uuid).string();
            }
            if (part.state == newState) {
                return std::nullopt;
            }
            part.state = newState;
            spdlog::info("{}: USB{} drive partition{} {}", Name(), static_cast<int>(port.id),
                         static_cast<int>(part.number), stateText(newState));
            return SUsbEvent{SUsbEvent::PartitionChange, port.id, 0, part.number, newState};
        }
    }
    return std::nullopt;
}

void CUsbDriveMonitorService::ownHandler(const SUsbEvent& event) {
    if (event.kind == SUsbEvent::PortChange) {
        if (event.connected) {
            m_waitingMount.insert(event.port);
            StartAndroidLogcatListener();
        } else {
            m_waitingMount.erase(event.port);
            if (m_waitingMount.empty()) {
                StopAndroidLogcatListener();
            }
        }
    } else if (event.kind == SUsbEvent::PartitionChange) {
        auto [found, node, partitions] = FindDrive(event.port);
        for (const auto& p : partitions) {
            if (p.state == PartitionChecking) {
                return;
            }
        }
        m_waitingMount.erase(event.port);
        if (m_waitingMount.empty()) {
            StopAndroidLogcatListener();
        }
    }
}

void CUsbDriveMonitorService::ResetAllPorts() {
    std::lock_guard<std::mutex> lock(m_portsMutex);
    auto present = [](const SUsbPort& p) {
        std::error_code ec;
        return !p.kernelPath.empty() && fs::exists(platform::devicePath(p.kernelPath), ec);
    };
    for (const auto& port : m_ports) {
        if (present(port)) {
            StartAndroidLogcatListener();
            break;
        }
    }
    for (auto& port : m_ports) {
        if (!present(port)) {
            continue;
        }
        port.connected = false;
        port.devNode.clear();
        port.partitions.clear();
        // The kernel drops and re-creates the device, which re-sends the messages of a stick
        // that was already plugged in at start.
        std::string file = platform::devicePath(port.kernelPath) + "/authorized";
        writeAuthorized(file, "0", Name());
        platform::clock().sleepFor(kAuthorizeGap);
        writeAuthorized(file, "1", Name());
    }
}

void CUsbDriveMonitorService::StartLinuxUeventListener() {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    if (m_ueventListener.guard) {
        spdlog::warn("{}: Linux uevent listener already started", Name());
        return;
    }
    platform::IUeventSource::OpenError error{};
    int fd = platform::ueventSource().open(error);
    if (fd < 0) {
        if (error == platform::IUeventSource::OpenError::Bind) {
            spdlog::error("{}: Netlink socket binding failure", Name());
        } else {
            spdlog::error("{}: Netlink socket creation failure", Name());
        }
        return;
    }
    m_ueventListener.guard = std::make_unique<FdResourceGuard>(
        fd, [](int descriptor) { platform::ueventSource().close(descriptor); });
    auto [ok, id] = m_dispatcher ? m_dispatcher->RegisterReadEvent(fd, true, [this] { onUeventReadable(); })
                                 : std::make_pair(false, 0u);
    if (!ok) {
        m_ueventListener.guard.reset();
        return;
    }
    m_ueventListener.guard->AddUse();
    m_ueventListener.id = id;
    spdlog::info("{}: Linux uevent listener started successful", Name());
}

void CUsbDriveMonitorService::onUeventReadable() {
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        fd = m_ueventListener.guard ? m_ueventListener.guard->Fd() : -1;
    }
    std::string message;
    if (fd >= 0 && platform::ueventSource().receive(fd, message, kUeventMax) && !message.empty()) {
        SubmitLinuxUeventMessage(std::move(message));
    }
}

void CUsbDriveMonitorService::stopListener(SListener& listener, const char* what) {
    if (!listener.guard) {
        spdlog::warn("{}: {} listener already stopped", Name(), what);
        return;
    }
    if (m_dispatcher && listener.id >= 0 &&
        m_dispatcher->UnregisterEvent(static_cast<uint32_t>(listener.id))) {
        listener.guard->ReleaseUse();
        listener.id = -1;
        spdlog::info("{}: {} listener stopped successful", Name(), what);
    }
    listener.guard.reset();
}

void CUsbDriveMonitorService::StopLinuxUeventListener() {
    std::unique_lock<std::mutex> lock(m_listenerMutex);
    // The callback reads the guard under this lock; unregistering waits for a running callback.
    auto listener = std::move(m_ueventListener);
    m_ueventListener = SListener{};
    lock.unlock();
    stopListener(listener, "Linux uevent");
}

void CUsbDriveMonitorService::StartAndroidLogcatListener() {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    if (m_logcatListener.guard) {
        spdlog::warn("{}: Android logcat listener already started", Name());
        return;
    }
    platform::CommandOptions options;
    options.pipeOutput = true;
    std::shared_ptr<platform::IProcess> process = platform::commandRunner().start(kLogcatArgv, options);
    if (!process || process->outputFd() < 0) {
        spdlog::error("{}: Logcat subprocess fork failure", Name());
        return;
    }
    int fd = process->outputFd();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // The guard's closer ends the child and, with it, the pipe.
    m_logcatListener.guard = std::make_unique<FdResourceGuard>(fd, [process](int) { process->terminate(); });
    auto [ok, id] = m_dispatcher ? m_dispatcher->RegisterReadEvent(
                                       fd, true,
                                       [this, fd] {
                                           char buf[kLogcatRead];
                                           ssize_t n = ::read(fd, buf, sizeof(buf));
                                           if (n > 0) {
                                               m_logcatPending.append(buf, static_cast<size_t>(n));
                                               onLogcatReadable();
                                           } else if (n == 0) {
                                               onLogcatEnded(fd);
                                           }
                                       })
                                 : std::make_pair(false, 0u);
    if (!ok) {
        m_logcatListener.guard.reset();
        return;
    }
    m_logcatListener.guard->AddUse();
    m_logcatListener.id = id;
    spdlog::info("{}: Android logcat listener started successful", Name());
}

void CUsbDriveMonitorService::onLogcatReadable() {
    size_t newline;
    while ((newline = m_logcatPending.find('\n')) != std::string::npos) {
        std::string line = m_logcatPending.substr(0, newline);
        m_logcatPending.erase(0, newline + 1);
        if (line.find(kLogMarker) != std::string::npos) {
            SubmitAndroidLogcatMessage(std::move(line));
        }
    }
}

void CUsbDriveMonitorService::onLogcatEnded(int fd) {
    // The child is gone: a pipe at its end stays readable and would spin the dispatcher.
    std::unique_lock<std::mutex> lock(m_listenerMutex);
    if (!m_logcatListener.guard || m_logcatListener.guard->Fd() != fd || m_logcatListener.id < 0) {
        return;
    }
    auto id = static_cast<uint32_t>(m_logcatListener.id);
    lock.unlock();
    spdlog::error("{}: Android logcat listener ended", Name());
    if (m_dispatcher->UnregisterEvent(id)) {
        lock.lock();
        if (m_logcatListener.guard && m_logcatListener.guard->Fd() == fd) {
            m_logcatListener.guard->ReleaseUse();
            m_logcatListener.id = -1;
        }
    }
}

void CUsbDriveMonitorService::StopAndroidLogcatListener() {
    std::unique_lock<std::mutex> lock(m_listenerMutex);
    auto listener = std::move(m_logcatListener);
    m_logcatListener = SListener{};
    lock.unlock();
    stopListener(listener, "Android logcat");
}

bool CUsbDriveMonitorService::LogcatListenerRunning() {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    return static_cast<bool>(m_logcatListener.guard);
}

void CUsbDriveMonitorService::StartWinBroadcastListener() {
    spdlog::debug("{}: Windows broadcast listener unsupported platform", Name());
}

void CUsbDriveMonitorService::StopWinBroadcastListener() {
    spdlog::debug("{}: Windows broadcast listener unsupported platform", Name());
}

void CUsbDriveMonitorService::startCommon() {
    StartLinuxUeventListener();
    StartWinBroadcastListener();
    ResetAllPorts();
}

void CUsbDriveMonitorService::OnStart() {
    startCommon();
}

void CUsbDriveMonitorService::OnStop() {
    StopLinuxUeventListener();
    StopAndroidLogcatListener();
    StopWinBroadcastListener();
}

void CUsbDriveMonitorService::OnPause() {
    OnStop();
}

void CUsbDriveMonitorService::OnResume() {
    {
        std::lock_guard<std::mutex> lock(ProcessMutex());
        m_pending = 0;
    }
    m_readIndex = 0;
    m_writeIndex = 0;
    startCommon();
}

}  // namespace service
