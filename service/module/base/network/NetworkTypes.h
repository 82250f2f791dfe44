#pragma once

#include <array>
#include <cstdint>
#include <string>

// Stored settings of one Ethernet interface (addresses first octet first).
struct tagSNetworkSetting {
    uint8_t dhcp = 0;
    std::array<uint8_t, 4> ipAddr{};
    std::array<uint8_t, 4> mask{};
    std::array<uint8_t, 4> gateway{};
    uint16_t port = 0;
    std::array<uint8_t, 17> further{};

    std::string getIPString() const {
        return std::to_string(ipAddr[0]) + "." + std::to_string(ipAddr[1]) + "." + std::to_string(ipAddr[2]) +
               "." + std::to_string(ipAddr[3]);
    }
    bool operator==(const tagSNetworkSetting& o) const {
        return dhcp == o.dhcp && ipAddr == o.ipAddr && mask == o.mask && gateway == o.gateway &&
               port == o.port && further == o.further;
    }
    bool operator!=(const tagSNetworkSetting& o) const { return !(*this == o); }
};

namespace network {
// Default eth0 settings of a fresh or reset device.
inline tagSNetworkSetting defaultEth0() {
    tagSNetworkSetting s;
    s.ipAddr = {192, 168, 1, 10};
    s.mask = {255, 255, 255, 0};
    s.gateway = {192, 168, 1, 1};
    s.port = 9999;
    return s;
}
// Four address bytes as the little-endian number the network file stores.
inline uint32_t toFileNumber(const std::array<uint8_t, 4>& a) {
    return uint32_t(a[0]) | (uint32_t(a[1]) << 8) | (uint32_t(a[2]) << 16) | (uint32_t(a[3]) << 24);
}
inline std::array<uint8_t, 4> fromFileNumber(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
}  // namespace network
