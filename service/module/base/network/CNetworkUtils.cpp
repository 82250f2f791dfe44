#include "module/base/network/CNetworkUtils.h"

#include <cstdio>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/NetworkInterfaces.h"

namespace {

constexpr size_t kIfNameMax = 15;
constexpr uint8_t kGatewayLastOctet = 1;

std::mutex& setIpMutex() {
    static std::mutex m;
    return m;
}

std::string dotted(const std::array<uint8_t, 4>& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

}  // namespace

bool CNetworkUtils::GetDefaultGateway(const std::string& ifname, tagUIPV4& gateway) {
    std::array<uint8_t, 4> gw{};
    if (!platform::networkInterfaces().defaultGateway(ifname, gw)) {
        return false;
    }
    gateway.value = (uint32_t(gw[0]) << 24) | (uint32_t(gw[1]) << 16) | (uint32_t(gw[2]) << 8) | gw[3];
    return true;
}

std::map<std::string, tagSNetworkState>& CNetworkUtils::getSNetworkStateMap() {
    static std::map<std::string, tagSNetworkState> states;
    return states;
}

std::mutex& CNetworkUtils::getSNetworkStateMapMutex() {
    static std::mutex m;
    return m;
}

bool CNetworkUtils::getNetworkState(tagSNetworkState& state, const std::string& ifname) {
    platform::InterfaceState live;
    const auto failed = platform::networkInterfaces().query(ifname, live);
    using Step = platform::InterfaceQueryStep;
    switch (failed) {
        case Step::Socket:
            spdlog::error("getNetworkState socket fail");
            return false;
        case Step::Flags:
            spdlog::error("getNetworkState SIOCGIFFLAGS fail: {}", ifname);
            return false;
        case Step::NotUp:
            spdlog::error("ASSERT_PRINTF: {} {}:{}", "ifr.ifr_flags & IFF_UP",
                          "module/base/network/CNetworkUtils", __LINE__);
            return false;
        default:
            break;
    }
    state.running = live.running ? 1 : 0;
    if (failed == Step::Address) {
        spdlog::error("getNetworkState SIOCGIFADDR fail: {}", ifname);
        return false;
    }
    state.ipAddr = live.addr;
    if (failed == Step::Netmask) {
        spdlog::error("getNetworkState SIOCGIFNETMASK fail: {}", ifname);
        return false;
    }
    state.mask = live.mask;
    tagUIPV4 gw;
    if (GetDefaultGateway(ifname, gw)) {
        state.gateway = {uint8_t(gw.value >> 24), uint8_t(gw.value >> 16), uint8_t(gw.value >> 8),
                         uint8_t(gw.value)};
    } else {
        state.gateway = {live.addr[0], live.addr[1], live.addr[2], kGatewayLastOctet};
    }
    if (failed == Step::HardwareAddress) {
        spdlog::error("getNetworkState SIOCGIFHWADDR fail: {}", ifname);
        return false;
    }
    state.mac = live.mac;
    {
        std::lock_guard<std::mutex> lock(getSNetworkStateMapMutex());
        getSNetworkStateMap().emplace(ifname, state);
    }
    return true;
}

uint32_t CNetworkUtils::transStringToIPNum(std::string text) {
    if (text.empty()) {
        return 0;
    }
    uint32_t result = 0;
    uint8_t last = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        // Parts missing at the end repeat the last one.
        if (pos <= text.size()) {
            const size_t dot = part < 3 ? text.find('.', pos) : std::string::npos;
            const std::string piece =
                text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
            last = static_cast<uint8_t>(std::atoi(piece.c_str()));
            pos = dot == std::string::npos ? text.size() + 1 : dot + 1;
        }
        result |= static_cast<uint32_t>(last) << (8 * part);
    }
    return result;
}

bool CNetworkUtils::NetplayerIsRunning() {
    platform::CommandOptions options;
    options.captureOutput = true;
    const auto r = platform::commandRunner().run({"ps", "-e"}, options);
    // The process list is searched here instead of piping it through grep in a shell.
    const bool running =
        r.started && r.exitCode == 0 && r.output.find(kNetplayerProcess) != std::string::npos;
    if (running) {
        spdlog::info("netplayer exist");
    }
    return running;
}

std::vector<std::string> CNetworkUtils::buildIntent(const tagSNetworkSetting& setting,
                                                    const std::string& ifname) {
    std::vector<std::string> argv{"am", "broadcast", "-a", kConfigAction};
    auto extra = [&argv](const std::string& key, const std::string& value) {
        argv.insert(argv.end(), {"--es", key, value});
    };
    extra("lan.enable", "1");
    if (ifname == "eth0" || ifname == "eth1" || ifname == "eth2" || ifname == "br0") {
        extra("lan.ethPath", ifname);
    }
    extra("lan.mode", setting.dhcp != 0 ? "dhcp" : "static");
    extra("lan.static.ip", dotted(setting.ipAddr));
    extra("lan.static.netmask", dotted(setting.mask));
    extra("lan.static.gateway", dotted(setting.gateway));
    extra("lan.static.dns1", kDns1);
    extra("lan.static.dns2", kDns2);
    return argv;
}

void CNetworkUtils::SetIpAddress(const tagSNetworkSetting& setting, const std::string& ifname) {
    std::lock_guard<std::mutex> lock(setIpMutex());
    const auto argv = buildIntent(setting, ifname);
    std::string text;
    for (const auto& a : argv) {
        text += (text.empty() ? "" : " ") + a;
    }
    spdlog::info("intent = {}", text);
    auto& runner = platform::commandRunner();
    runner.run(argv);
    platform::clock().sleepFor(std::chrono::seconds(1));
    if (ifname == "eth0") {
        runner.run({"ip", "route", "del", "default"});
    } else if (ifname == "br0") {
        runner.run({"ifconfig", "eth2", "down"});
        runner.run({"ifconfig", "eth0", "down"});
        runner.run({"ifconfig", "eth2", "up"});
        runner.run({"ifconfig", "eth0", "up"});
    }
}

bool CNetworkUtils::IsConfigIp(const std::string& ifname) {
    platform::InterfaceState live;
    const auto failed = platform::networkInterfaces().query(ifname.substr(0, kIfNameMax), live);
    using Step = platform::InterfaceQueryStep;
    if (failed == Step::Socket) {
        std::perror("socket");
        return false;
    }
    if (failed == Step::Flags) {
        std::perror("ioctl");
        return false;
    }
    if (failed == Step::NotUp) {
        std::printf("No IP address\n");
        return false;
    }
    if (failed == Step::Address) {
        std::perror("ioctl");
        return false;
    }
    return true;
}

tagSNetworkSetting CNetworkUtils::getDefalutIpAddress() {
    return network::defaultEth0();
}

void CNetworkUtils::SetDefalutIpAddress() {
    SetIpAddress(getDefalutIpAddress(), "eth0");
}

void CNetWorkConfig::applyStored() {
    tagSNetworkSetting eth0;
    tagSNetworkSetting eth1;
    // The running device's data, never a device built for this call.
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper != nullptr && helper->getBasicData() != nullptr) {
        eth0 = helper->getBasicData()->GetDeviceNetWork();
        eth1 = helper->getBasicData()->GetEth1NetworkSetting();
    }
    CNetworkUtils::SetIpAddress(eth0, "eth0");
    CNetworkUtils::SetIpAddress(eth1, "eth1");
}

bool CNetWorkConfig::SetLanIpAddress(int delayFlag) {
    if (!CNetworkUtils::NetplayerIsRunning()) {
        return false;
    }
    if (delayFlag == 1) {
        platform::clock().sleepFor(std::chrono::seconds(1));
    }
    applyStored();
    return true;
}

bool CNetWorkConfig::ConfigLanIpAddressTry20s() {
    bool running = CNetworkUtils::NetplayerIsRunning();
    for (int i = 0; !running && i < kQuickChecks; ++i) {
        platform::clock().sleepFor(kQuickCheckPeriod);
        running = CNetworkUtils::NetplayerIsRunning();
    }
    if (!running) {
        spdlog::error("netplayer not running!");
    }
    platform::clock().sleepFor(std::chrono::seconds(1));
    applyStored();
    return running;
}

bool CNetWorkConfig::waitConfigIPAddress() {
    for (int i = 0; i < kPlayerChecks && !CNetworkUtils::NetplayerIsRunning(); ++i) {
        platform::clock().sleepFor(std::chrono::seconds(1));
    }
    if (SetLanIpAddress(1)) {
        return true;
    }
    return ConfigLanIpAddressTry20s();
}
