#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/frame/SFrameWrapper.h"

struct event_base;
struct event;

// The UDP host channel: each datagram is one host frame (answered to its sender), except four
// short text commands for service tools (version, calibration speed, debugger registration).
// Runs its own event loop on its own thread.
class CUdpServer {
  public:
    static constexpr size_t kRecvBufferSize = 16384;
    static constexpr size_t kMinFrame = 16;
    static constexpr const char* kUdpPortEnv = "TRELLAN_HOST_UDP_PORT";

    struct SUdpContext {
        int fd = -1;
    };

    explicit CUdpServer(uint32_t port);
    virtual ~CUdpServer();

    void createUdpServer();
    int createUdpSocket(uint32_t port);
    // Frees the stop event and the loop base (under the lock that guards them).
    void freeLoop();
    virtual void udpMessageReceived(const uint8_t* data, size_t count, int fd, const sockaddr_in& sender);
    void sendDataToHost(const std::shared_ptr<SFrameWrapper>& frame);
    bool isInChannel(int64_t fd) const { return fd >= 0 && fd == m_fd.load(); }
    void send(const uint8_t* data, size_t count);
    SUdpContext getUdpContext() const { return SUdpContext{m_fd.load()}; }
    uint32_t getBoundPort() const { return m_boundPort.load(); }
    bool waitBound(int timeoutMs) const;
    size_t debuggerCount();

    // Handles one datagram as the read callback does (tests drive it directly).
    void handleDatagram(const uint8_t* data, size_t count, const sockaddr_in& sender);
    // Lets peers other than loopback register debuggers and set the calibration speed.
    // Debug-configuration key that lets peers outside loopback use the control commands.
    static constexpr const char* kRemoteControlKey = "udp_remote_control_enable";
    static constexpr uint32_t kLoopbackNet = 127;
    static void setAllowRemoteControl(bool allow) { s_allowRemoteControl.store(allow); }

    static int64_t getIntervalUs(const std::string& text);
    static std::string versionText();

  private:
    void run();
    static void udpReadCallback(int fd, short what, void* arg);
    void reply(const sockaddr_in& to, const void* data, size_t len);
    static bool isControlPeerAllowed(const sockaddr_in& peer);

    static std::list<sockaddr_in> m_lstPeerAddrInfo;
    static std::atomic<bool> s_allowRemoteControl;

    std::mutex m_mutex;
    std::thread m_thread;
    event_base* m_base = nullptr;
    event* m_readEvent = nullptr;
    event* m_stopEvent = nullptr;
    uint32_t m_port;
    std::atomic<uint32_t> m_boundPort{0};
    std::atomic<int> m_fd{-1};
    std::string m_name = "CUdpServer";
};
