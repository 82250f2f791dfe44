#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "module/base/network/NetworkTypes.h"

// Live state of one interface (first octet first).
struct tagSNetworkState {
    uint8_t running = 0;
    std::array<uint8_t, 4> ipAddr{};
    std::array<uint8_t, 4> mask{};
    std::array<uint8_t, 4> gateway{};
    std::array<uint8_t, 6> mac{};
};

// An IPv4 address as a number whose most significant byte is the first octet.
struct tagUIPV4 {
    uint32_t value = 0;
};

// Interface state, the default gateway and the application of settings. Settings are applied by
// the platform's network service, which takes them as a broadcast intent.
class CNetworkUtils {
  public:
    static constexpr const char* kConfigAction = "com.tessaly.intent.action.CONFIG";
    static constexpr const char* kNetplayerProcess = "com.tessaly.netplayer";
    static constexpr const char* kDns1 = "8.8.8.8";
    static constexpr const char* kDns2 = "1.1.1.1";

    static bool GetDefaultGateway(const std::string& ifname, tagUIPV4& gateway);
    static bool getNetworkState(tagSNetworkState& state, const std::string& ifname);
    // The first successful reading of each interface; callers hold getSNetworkStateMapMutex.
    static std::map<std::string, tagSNetworkState>& getSNetworkStateMap();
    static std::mutex& getSNetworkStateMapMutex();
    static uint32_t transStringToIPNum(std::string text);
    static bool NetplayerIsRunning();
    static void SetIpAddress(const tagSNetworkSetting& setting, const std::string& ifname);
    static bool IsConfigIp(const std::string& ifname);
    static void SetDefalutIpAddress();
    static tagSNetworkSetting getDefalutIpAddress();
    // The broadcast's argument vector for the settings and interface.
    static std::vector<std::string> buildIntent(const tagSNetworkSetting& setting, const std::string& ifname);
};

// Applies the stored eth0 and eth1 settings once the network player application runs.
class CNetWorkConfig {
  public:
    static constexpr int kPlayerChecks = 120;
    static constexpr int kQuickChecks = 200;
    static constexpr std::chrono::milliseconds kQuickCheckPeriod{100};

    static bool waitConfigIPAddress();
    static bool SetLanIpAddress(int delayFlag);
    static bool ConfigLanIpAddressTry20s();

  private:
    static void applyStored();
};
