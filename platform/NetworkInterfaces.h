#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace platform {

// Live state of one network interface, addresses first octet first.
struct InterfaceState {
    bool up = false;
    bool running = false;
    bool hasAddress = false;
    std::array<uint8_t, 4> addr{};
    std::array<uint8_t, 4> mask{};
    std::array<uint8_t, 6> mac{};
};

// Which step of an interface query failed.
enum class InterfaceQueryStep { None, Socket, Flags, NotUp, Address, Netmask, HardwareAddress };

// Reads interface state and the IPv4 default route; never changes anything.
class INetworkInterfaces {
  public:
    virtual ~INetworkInterfaces() = default;
    // Fills what it could read; the failed step, or None when every query succeeded.
    virtual InterfaceQueryStep query(const std::string& name, InterfaceState& out) = 0;
    // The gateway of the main table's IPv4 default route through the interface.
    virtual bool defaultGateway(const std::string& name, std::array<uint8_t, 4>& gateway) = 0;
};

// Interface requests on a datagram socket and a netlink route dump.
class LinuxNetworkInterfaces : public INetworkInterfaces {
  public:
    // Netlink answers are waited for this long per wait.
    static constexpr int kReplyWaitSeconds = 5;
    static constexpr int kMaxAgainRetries = 200;
    static constexpr int kReceiveBufferBytes = 65536;
    static constexpr size_t kDatagramBytes = 4096;

    InterfaceQueryStep query(const std::string& name, InterfaceState& out) override;
    bool defaultGateway(const std::string& name, std::array<uint8_t, 4>& gateway) override;
};

// A table of interfaces that tests and the emulated device set; unknown interfaces are down.
class EmulatedNetworkInterfaces : public INetworkInterfaces {
  public:
    InterfaceQueryStep query(const std::string& name, InterfaceState& out) override;
    bool defaultGateway(const std::string& name, std::array<uint8_t, 4>& gateway) override;

    void setInterface(const std::string& name, const InterfaceState& state);
    void removeInterface(const std::string& name);
    void setDefaultGateway(const std::string& name, const std::array<uint8_t, 4>& gateway);
    void clear();

  private:
    std::mutex m_mutex;
    std::map<std::string, InterfaceState> m_interfaces;
    std::map<std::string, std::array<uint8_t, 4>> m_gateways;
};

INetworkInterfaces& networkInterfaces();
void setNetworkInterfaces(INetworkInterfaces* interfaces);  // nullptr restores the default
EmulatedNetworkInterfaces& emulatedNetworkInterfaces();

}  // namespace platform
