#include "utils/capture/CPowerOnCapturePacketThread.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/DeviceRoot.h"
#include "runtime/log/CLog.h"

namespace {

constexpr const char* kEth2CaptureFile = "/data/local/eth2.cap";
constexpr const char* kLoCaptureFile = "/data/local/lo.cap";
constexpr const char* kNetworkLog = "/data/local/network.txt";
constexpr const char* kLoopback = "lo";
// tcpdump: unbuffered, at most 1024 million bytes per file, one file that is reused.
constexpr const char* kFileSizeMillions = "1024";
constexpr const char* kFileCount = "1";

constexpr int kStopChecks = 10;
constexpr auto kStopCheckInterval = std::chrono::milliseconds(100);
constexpr auto kAfterLinkEvent = std::chrono::seconds(1);
constexpr uint32_t kLinkGroups = 1;  // link notifications

// Link message layout after the 16-byte netlink header.
constexpr size_t kNlHeaderSize = 16;
constexpr size_t kMinMessage = 16;
constexpr size_t kIndexOffset = 20;
constexpr size_t kFlagsOffset = 24;
constexpr size_t kLinkMessageSize = kFlagsOffset + 4;
constexpr uint32_t kRunningFlag = 0x40;
constexpr size_t kAlign = 4;

// tcpdump writes the capture with the rights of an existing file: the traffic of the device's
// ports is for service staff only.
void prepareCaptureFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

void appendLine(const std::string& path, const std::string& line) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        spdlog::error("cannot append to {}", path);
        return;
    }
    std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

}  // namespace

CPowerOnCapturePacketThread::CPowerOnCapturePacketThread()
    : IBaseThread("CPowerOnCapturePacketThread"),
      m_ifIndex([](const std::string& name) { return if_nametoindex(name.c_str()); }) {}

CPowerOnCapturePacketThread::~CPowerOnCapturePacketThread() {
    notifyAndWaitThreadStop();
    stopTcpdump();
    closeSocket();
}

void CPowerOnCapturePacketThread::setInterfaceIndexLookup(
    std::function<unsigned(const std::string&)> lookup) {
    m_ifIndex = std::move(lookup);
}

int CPowerOnCapturePacketThread::eth2Pid() const {
    std::lock_guard<std::mutex> lock(m_captureMutex);
    return m_eth2Capture ? m_eth2Capture->pid() : -1;
}

int CPowerOnCapturePacketThread::loPid() const {
    std::lock_guard<std::mutex> lock(m_captureMutex);
    return m_loCapture ? m_loCapture->pid() : -1;
}

std::unique_ptr<platform::IProcess> CPowerOnCapturePacketThread::startCapture(
    const std::string& interfaceName, const std::string& file) {
    prepareCaptureFile(file);
    platform::CommandOptions options;
    options.captureOutput = false;
    options.newProcessGroup = true;
    return platform::commandRunner().start(
        {"tcpdump", "-i", interfaceName, "-w", file, "-U", "-C", kFileSizeMillions, "-W", kFileCount},
        options);
}

void CPowerOnCapturePacketThread::startTcpdump() {
    spdlog::info("CPowerOnCapturePacketThread::startTcpdump");
    stopTcpdump();
    std::lock_guard<std::mutex> lock(m_captureMutex);
    m_eth2Capture = startCapture(kInterface, platform::devicePath(kEth2CaptureFile));
    m_loCapture = startCapture(kLoopback, platform::devicePath(kLoCaptureFile));
    if (!m_eth2Capture || !m_loCapture) {
        spdlog::error("Failed to fork tcpdump process");
        return;
    }
    spdlog::info("tcpdump started with PID {} {}", m_eth2Capture->pid(), m_loCapture->pid());
}

void CPowerOnCapturePacketThread::stopCapture(const char* name,
                                              std::unique_ptr<platform::IProcess>& process) {
    if (!process || process->pid() <= 0) {
        process.reset();
        return;
    }
    spdlog::debug("Stopping {} process PID {}", name, process->pid());
    process->sendSignal(SIGTERM);
    bool ended = false;
    for (int i = 0; i < kStopChecks && !ended; ++i) {
        ended = !process->running();
        if (!ended) {
            std::this_thread::sleep_for(kStopCheckInterval);
        }
    }
    if (ended) {
        spdlog::debug("{} process PID {} exited gracefully", name, process->pid());
    } else {
        std::this_thread::sleep_for(kStopCheckInterval);
        spdlog::warn("{} process PID {} did not exit, sending SIGKILL", name, process->pid());
        process->sendSignal(SIGKILL);
        process->wait();
    }
    process.reset();
}

void CPowerOnCapturePacketThread::stopTcpdump() {
    spdlog::debug("CPowerOnCapturePacketThread::stopTcpdump");
    std::lock_guard<std::mutex> lock(m_captureMutex);
    stopCapture("tcpdump_eth2", m_eth2Capture);
    stopCapture("tcpdump_lo", m_loCapture);
    spdlog::debug("All tcpdump processes stopped");
}

bool CPowerOnCapturePacketThread::initSocket() {
    spdlog::debug("CPowerOnCapturePacketThread::initSocket");
    closeSocket();
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        spdlog::error("create netlink socket failed");
        return false;
    }
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    addr.nl_pid = 0;
    addr.nl_groups = kLinkGroups;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        spdlog::error("bind netlink socket failed");
        ::close(fd);
        return false;
    }
    m_netlinkSocket = fd;
    return true;
}

void CPowerOnCapturePacketThread::closeSocket() {
    if (m_netlinkSocket > 0) {
        ::close(m_netlinkSocket);
    }
    m_netlinkSocket = 0;
}

void CPowerOnCapturePacketThread::preRun() {
    startTcpdump();
    spdlog::debug("CPowerOnCapturePacketThread::preRun");
    if (!initSocket()) {
        notifyThreadStop();
    }
}

void CPowerOnCapturePacketThread::ThreadRun() {
    if (m_netlinkSocket <= 0) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wakeCondition.wait_for(lock, std::chrono::milliseconds(kReceivePollMs),
                                 [this] { return !threadIsRunning(); });
        return;
    }
    // Waits in short slices so that a stop request never waits for the next link event.
    pollfd pfd{m_netlinkSocket, POLLIN, 0};
    int ready = ::poll(&pfd, 1, kReceivePollMs);
    if (ready <= 0) {
        return;
    }
    // Logged per received datagram, not per poll slice.
    spdlog::debug("CPowerOnCapturePacketThread::ThreadRun");
    uint8_t buf[kMaxDatagram];
    sockaddr_nl sender{};
    socklen_t senderLength = sizeof(sender);
    ssize_t n = ::recvfrom(m_netlinkSocket, buf, sizeof(buf), MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (n < 0) {
        if (errno == EINTR) {
            spdlog::warn("recv interrupted by signal, retrying");
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            spdlog::error("recv failed, errno: {}", std::strerror(errno));
        }
        return;
    }
    // Link state comes from the kernel only.
    if (sender.nl_pid != 0) {
        return;
    }
    handleLinkDatagram(buf, static_cast<size_t>(n));
}

void CPowerOnCapturePacketThread::handleLinkDatagram(const uint8_t* data, size_t length) {
    if (length < kMinMessage) {
        return;
    }
    size_t offset = 0;
    while (length - offset >= kNlHeaderSize) {
        uint32_t messageLength = bytes::getLE32(data + offset);
        if (messageLength < kMinMessage || messageLength > length - offset) {
            break;
        }
        if (messageLength >= kLinkMessageSize) {
            uint32_t index = bytes::getLE32(data + offset + kIndexOffset);
            uint32_t flags = bytes::getLE32(data + offset + kFlagsOffset);
            unsigned eth2Index = m_ifIndex ? m_ifIndex(kInterface) : 0;
            if (eth2Index != 0 && index == eth2Index) {
                if (flags & kRunningFlag) {
                    spdlog::info("interface eth2 is UP");
                    platform::clock().sleepFor(kAfterLinkEvent);
                } else {
                    spdlog::info("interface eth2 is DOWN");
                    appendLine(platform::devicePath(kNetworkLog), "interface eth2 down");
                    platform::clock().sleepFor(kAfterLinkEvent);
                    startTcpdump();
                }
            }
        }
        size_t advance = (messageLength + kAlign - 1) / kAlign * kAlign;
        if (advance > length - offset) {
            break;
        }
        offset += advance;
    }
}

void CPowerOnCapturePacketThread::stopThread() {
    stopTcpdump();
    notifyAndWaitThreadStop();
}
