#include "core/loop/CUdpServer.h"
#include "runtime/app/BuildInfo.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include <event2/event.h>
#include <event2/thread.h>
#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/loop/CConnectOtherTrellanService.h"
#include "core/loop/CLibevent.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/app/CMiscUtils.h"
#include "runtime/common/CSingleton.h"
#include "runtime/services/CConfigParamManager.h"

namespace {
constexpr uint32_t kMaxPortNumber = 65535;
constexpr int64_t kMaxCalibrateInterval = 65535;
constexpr uint8_t kRelayMarker = 0xEB;
}  // namespace

std::list<sockaddr_in> CUdpServer::m_lstPeerAddrInfo;
std::atomic<bool> CUdpServer::s_allowRemoteControl{false};

CUdpServer::CUdpServer(uint32_t port) : m_port(port) {
    createUdpServer();
}

CUdpServer::~CUdpServer() {
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // An active event survives until the loop runs; a break issued before the loop has
            // started would be forgotten by it.
            if (m_stopEvent != nullptr) {
                event_active(m_stopEvent, EV_READ, 0);
            } else if (m_base != nullptr) {
                event_base_loopbreak(m_base);
            }
        }
        m_thread.join();
    }
}

void CUdpServer::createUdpServer() {
    // Other threads break this loop and send on it: libevent must know about threads first.
    evthread_use_pthreads();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_base == nullptr) {
        m_base = event_base_new();
        if (m_base == nullptr) {
            spdlog::error("{} event_base_new error", m_name);
            return;
        }
        evthread_make_base_notifiable(m_base);
        m_stopEvent = event_new(
            m_base, -1, 0,
            [](evutil_socket_t, short, void* base) { event_base_loopbreak(static_cast<event_base*>(base)); },
            m_base);
    }
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
    }
}

void CUdpServer::run() {
    CMiscUtils::setThreadName(m_name);
    if (m_base == nullptr) {
        return;
    }
    spdlog::debug("{}/{} enter loop", "CUdpServer", "run");
    int fd = createUdpSocket(m_port);
    if (fd < 0) {
        freeLoop();
        return;
    }
    m_readEvent = event_new(m_base, fd, EV_READ | EV_PERSIST, &CUdpServer::udpReadCallback, this);
    event_add(m_readEvent, nullptr);
    event_base_dispatch(m_base);
    m_fd.store(-1);
    ::close(fd);
    event_free(m_readEvent);
    m_readEvent = nullptr;
    spdlog::debug("{}/{} exit loop", "CUdpServer", "run");
    freeLoop();
}

void CUdpServer::freeLoop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopEvent != nullptr) {
        event_free(m_stopEvent);
        m_stopEvent = nullptr;
    }
    event_base_free(m_base);
    m_base = nullptr;
}

int CUdpServer::createUdpSocket(uint32_t port) {
    // One pass over the whole port range; when nothing binds, the UDP channel stays closed.
    for (uint32_t tries = 0; tries < kMaxPortNumber; ++tries) {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            sockaddr_in bound{};
            socklen_t len = sizeof(bound);
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
            m_boundPort.store(ntohs(bound.sin_port));
            m_fd.store(fd);
            spdlog::info("createUdpSocket with port: {}", m_boundPort.load());
            return fd;
        }
        spdlog::error("udp bind error:{}, {}", std::strerror(errno), errno);
        if (fd >= 0) {
            ::close(fd);
        }
        port = port >= kMaxPortNumber ? 1 : port + 1;
    }
    spdlog::error("createUdpSocket: no port of the range could be bound; the UDP channel stays closed");
    return -1;
}

bool CUdpServer::waitBound(int timeoutMs) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_fd.load() < 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_fd.load() >= 0;
}

void CUdpServer::udpReadCallback(int fd, short what, void* arg) {
    auto* self = static_cast<CUdpServer*>(arg);
    spdlog::debug("udpReadCallback thread id : {}\n", static_cast<uint32_t>(pthread_self()));
    uint8_t buf[kRecvBufferSize] = {};
    sockaddr_in sender{};
    socklen_t len = sizeof(sender);
    ssize_t n = ::recvfrom(fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&sender), &len);
    if (n < 1) {
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, ip, sizeof(ip));
        spdlog::error("CUdpServer udpReadCallback error:{},{}\n", ip, errno);
        return;
    }
    try {
        self->handleDatagram(buf, static_cast<size_t>(n), sender);
    } catch (const std::exception& e) {
        spdlog::error("CUdpServer: datagram handling threw: {}", e.what());
    }
}

bool CUdpServer::isControlPeerAllowed(const sockaddr_in& peer) {
    // Loopback only: these commands change what the device sends and where. Service staff may
    // open them to the network through the debug configuration.
    if (s_allowRemoteControl.load() || (ntohl(peer.sin_addr.s_addr) >> 24) == kLoopbackNet) {
        return true;
    }
    CConfigParamManager* cfg = CCenterManager::getInstance().getConfigParamManager();
    return cfg != nullptr && cfg->getAs<bool>(kRemoteControlKey, false);
}

void CUdpServer::reply(const sockaddr_in& to, const void* data, size_t len) {
    int fd = m_fd.load();
    if (fd >= 0) {
        ::sendto(fd, data, len, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
}

std::string CUdpServer::versionText() {
    return std::string("rk-ver: build time ") + buildinfo::buildTime() + "svn " + buildinfo::gitCommit();
}

void CUdpServer::handleDatagram(const uint8_t* data, size_t count, const sockaddr_in& sender) {
    size_t textLen = 0;
    while (textLen < count && data[textLen] != 0) {
        ++textLen;
    }
    std::string text(reinterpret_cast<const char*>(data), textLen);

    if (text.find("rk-ver") != std::string::npos) {
        std::string answer = versionText();
        reply(sender, answer.data(), answer.size());
        spdlog::info("rk-ver: build time {}", answer.substr(std::strlen("rk-ver: build time ")));
        return;
    }
    if (text.find("pellam-speed:") != std::string::npos) {
        std::string answer;
        int64_t value = getIntervalUs(text);
        if (!isControlPeerAllowed(sender)) {
            spdlog::warn("pellam-speed refused from a peer outside loopback");
            answer = "pellam-speed: error";
        } else if (value < 0 || value > kMaxCalibrateInterval) {
            answer = "pellam-speed: error";
        } else {
            CLibevent::m_calibrateDownInterval = static_cast<uint16_t>(value);
            answer = "pellam-speed:" + std::to_string(value) + " OK";
        }
        reply(sender, answer.data(), answer.size());
        spdlog::info("pellam-speed: {}", answer);
        return;
    }
    if (text.rfind("register", 0) == 0 || text.rfind("unregister", 0) == 0) {
        const bool reg = text.rfind("register", 0) == 0;
        if (!isControlPeerAllowed(sender)) {
            spdlog::warn("{} refused from a peer outside loopback", reg ? "register" : "unregister");
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        spdlog::info("{}, peerAddrInfo size:{}", reg ? "RegisterBoardDebuger" : "UnRegisterBoardDebuger",
                     m_lstPeerAddrInfo.size());
        auto it = m_lstPeerAddrInfo.begin();
        for (; it != m_lstPeerAddrInfo.end(); ++it) {
            if (it->sin_addr.s_addr == sender.sin_addr.s_addr) {
                break;
            }
        }
        if (reg) {
            if (it != m_lstPeerAddrInfo.end()) {
                *it = sender;
            } else {
                m_lstPeerAddrInfo.push_back(sender);
            }
            static const char kAnswer[] = "register ok";
            reply(sender, kAnswer, sizeof(kAnswer));
        } else {
            if (it != m_lstPeerAddrInfo.end()) {
                m_lstPeerAddrInfo.erase(it);
            }
            static const char kAnswer[] = "unregister ok";
            reply(sender, kAnswer, sizeof(kAnswer));
        }
        return;
    }
    if (count > 0 && data[0] == kRelayMarker) {
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, ip, sizeof(ip));
        spdlog::debug("datagram for the relay from {}", ip);
        if (CConnectOtherTrellanService* relay = CSingleton<CLibevent>::getInstance().getRelay()) {
            relay->parseOtherTrellanServiceData(ip);
        }
    }
    udpMessageReceived(data, count, m_fd.load(), sender);
}

void CUdpServer::udpMessageReceived(const uint8_t* data, size_t count, int fd, const sockaddr_in& sender) {
    if (fd < 0 || fd != m_fd.load()) {
        return;
    }
    auto frame = std::make_shared<SFrameWrapper>();
    frame->interface.fd = fd;
    static_assert(sizeof(sockaddr_in) <= tagSInterface::kAddrSize, "the peer address must fit the interface");
    std::memcpy(frame->interface.addr, &sender, sizeof(sender));
    frame->channelType = FrameChannelType_HTA_LAN;
    uint8_t* p = frame->allocate(std::max(count, kMinFrame));
    std::memcpy(p, data, count);
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    if (dm != nullptr) {
        dm->setInputFrame(frame);
    }
}

void CUdpServer::sendDataToHost(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame || !frame->data) {
        return;
    }
    sockaddr_in to{};
    std::memcpy(&to, frame->interface.addr, sizeof(to));
    ::sendto(static_cast<int>(frame->interface.fd), frame->data.get(), frame->bufferSize, 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

void CUdpServer::send(const uint8_t* data, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int fd = m_fd.load();
    if (count < 1 || data == nullptr || fd < 0) {
        return;
    }
    for (const auto& peer : m_lstPeerAddrInfo) {
        ::sendto(fd, data, count, 0, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer));
    }
}

size_t CUdpServer::debuggerCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lstPeerAddrInfo.size();
}

int64_t CUdpServer::getIntervalUs(const std::string& text) {
    auto colon = text.find(':');
    if (colon == std::string::npos) {
        std::cerr << "Colon not found in the input string." << std::endl;
        return -1;
    }
    const char* s = text.c_str() + colon + 1;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) {
        std::cerr << "Failed to convert string to number." << std::endl;
        return -1;
    }
    std::cout << "Extracted number: " << v << std::endl;
    return v;
}
