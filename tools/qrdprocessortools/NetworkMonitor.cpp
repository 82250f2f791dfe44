#include "NetworkMonitor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/Sysfs.h"

NetworkMonitor::NetworkMonitor(const std::string& interfaceName, const std::string& peer)
    : m_interface(interfaceName), m_peer(peer) {}

bool NetworkMonitor::isInterfaceDown() const {
    auto word = platform::readSysfsWord("/sys/class/net/" + m_interface + "/operstate");
    return word && *word == "down";
}

int NetworkMonitor::getRXPackets() const {
    auto word = platform::readSysfsWord("/sys/class/net/" + m_interface + "/statistics/rx_packets");
    if (!word) {
        return -1;
    }
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(word->c_str(), &end, 10);
    if (end == word->c_str()) {
        return 0;
    }
    // A counter past the 32-bit range reads as the largest value.
    if (errno == ERANGE || value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

bool NetworkMonitor::isReachable() const {
    platform::CommandOptions options;
    options.captureOutput = false;
    auto result = platform::commandRunner().run({"ping", "-c", "1", "-W", "1", m_peer}, options);
    return result.started && result.exitCode == 0;
}

bool NetworkMonitor::waitOrStop(std::chrono::nanoseconds duration) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return platform::clock().waitFor(m_wake, lock, duration, [this] { return m_stop.load(); });
}

void NetworkMonitor::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void NetworkMonitor::testOnce() {
    if (isInterfaceDown()) {
        spdlog::warn("Interface {} is DOWN ", m_interface);
        return;
    }
    int rxPackets = getRXPackets();
    bool reachable = isReachable();
    if (rxPackets != 0 && reachable) {
        spdlog::info("Network is normal.");
        return;
    }
    spdlog::info("rxPackets={}, isReachable={}.", rxPackets, reachable);
    if (waitOrStop(kBeforeRestart)) {
        return;
    }
    platform::commandRunner().run({"ifconfig", m_interface, "down"});
    if (waitOrStop(kDownTime)) {
        // The interface must not stay down because the daemon is stopping.
        platform::commandRunner().run({"ifconfig", m_interface, "up"});
        return;
    }
    platform::commandRunner().run({"ifconfig", m_interface, "up"});
    spdlog::info("Network interface {} restarted.", m_interface);
}

void NetworkMonitor::startMonitoring() {
    spdlog::info("startMonitoring, ...");
    if (waitOrStop(kFirstTest)) {
        return;
    }
    while (true) {
        try {
            testOnce();
        } catch (const std::exception& e) {
            spdlog::error("network test failed: {}", e.what());
        }
        if (waitOrStop(kTestInterval)) {
            return;
        }
    }
}
