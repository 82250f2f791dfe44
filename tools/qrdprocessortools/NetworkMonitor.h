#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

// Keeps one network interface alive: no packets received, or a peer that does not answer a ping,
// restarts the interface. A link that is down is only logged.
class NetworkMonitor {
  public:
    static constexpr const char* kInterface = "eth1";
    // The fixed peer of the build on the interface's network.
    static constexpr const char* kPeer = "192.168.1.100";
    static constexpr std::chrono::seconds kFirstTest{90};
    static constexpr std::chrono::seconds kTestInterval{5};
    static constexpr std::chrono::milliseconds kBeforeRestart{500};
    static constexpr std::chrono::seconds kDownTime{1};

    NetworkMonitor(const std::string& interfaceName, const std::string& peer);

    // The loop; returns once stop() was called (every wait ends at once then).
    void startMonitoring();
    void stop();

    bool isInterfaceDown() const;
    // Packets received so far; -1 when the counter cannot be read, 0 when it holds no number.
    int getRXPackets() const;

  private:
    bool isReachable() const;
    void testOnce();
    // True when stopped during the wait.
    bool waitOrStop(std::chrono::nanoseconds duration);

    std::string m_interface;
    std::string m_peer;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
