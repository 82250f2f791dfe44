#include <gtest/gtest.h>

#include <thread>

#include "module/base/network/CNetworkUtils.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/NetworkInterfaces.h"
#include "support/CapturedLog.h"
#include "support/TempDeviceRoot.h"

namespace {

using Argv = std::vector<std::string>;

class NetworkSettingsTest : public ::testing::Test {
  protected:
    NetworkSettingsTest() {
        platform::setClock(&clock);
        platform::setCommandRunner(&runner);
        platform::setNetworkInterfaces(&interfaces);
    }
    ~NetworkSettingsTest() override {
        platform::setNetworkInterfaces(nullptr);
        platform::setCommandRunner(nullptr);
        platform::setClock(nullptr);
    }
    // Runs the call on a thread of its own and moves the clock on until it returns.
    void runWithClock(const std::function<void()>& call) {
        std::atomic<bool> done{false};
        std::thread t([&] {
            call();
            done = true;
        });
        while (!done) {
            clock.advanceInSteps(std::chrono::milliseconds(500), std::chrono::milliseconds(100));
        }
        t.join();
    }

    TempDeviceRoot root;
    platform::ManualClock clock;
    platform::EmulatedCommandRunner runner;
    platform::EmulatedNetworkInterfaces interfaces;
};

TEST_F(NetworkSettingsTest, BroadcastCarriesTheSettingsAndEth0LosesItsDefaultRouteAfterASecond) {
    tagSNetworkSetting s;
    s.dhcp = 1;
    s.ipAddr = {10, 0, 0, 2};
    s.mask = {255, 0, 0, 0};
    s.gateway = {10, 0, 0, 1};
    runWithClock([&] { CNetworkUtils::SetIpAddress(s, "eth0"); });
    const auto records = runner.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (Argv{"am",
                                "broadcast",
                                "-a",
                                "com.tessaly.intent.action.CONFIG",
                                "--es",
                                "lan.enable",
                                "1",
                                "--es",
                                "lan.ethPath",
                                "eth0",
                                "--es",
                                "lan.mode",
                                "dhcp",
                                "--es",
                                "lan.static.ip",
                                "10.0.0.2",
                                "--es",
                                "lan.static.netmask",
                                "255.0.0.0",
                                "--es",
                                "lan.static.gateway",
                                "10.0.0.1",
                                "--es",
                                "lan.static.dns1",
                                "8.8.8.8",
                                "--es",
                                "lan.static.dns2",
                                "1.1.1.1"}));
    EXPECT_EQ(records[1], (Argv{"ip", "route", "del", "default"}));

    // Another interface name: no interface extra, static mode, no route change.
    runner.clearRecords();
    s.dhcp = 0;
    runWithClock([&] { CNetworkUtils::SetIpAddress(s, "eth3"); });
    ASSERT_EQ(runner.records().size(), 1u);
    const Argv intent = runner.records()[0];
    EXPECT_EQ(std::find(intent.begin(), intent.end(), "lan.ethPath"), intent.end());
    EXPECT_NE(std::find(intent.begin(), intent.end(), "static"), intent.end());
}

TEST_F(NetworkSettingsTest, StateGatewayFallbackAndTheFirstReadingKept) {
    platform::InterfaceState eth0;
    eth0.up = eth0.running = eth0.hasAddress = true;
    eth0.addr = {192, 168, 5, 20};
    eth0.mask = {255, 255, 255, 0};
    eth0.mac = {1, 2, 3, 4, 5, 6};
    interfaces.setInterface("eth0", eth0);
    interfaces.setDefaultGateway("eth1", {10, 1, 1, 254});

    tagUIPV4 gw;
    EXPECT_FALSE(CNetworkUtils::GetDefaultGateway("eth0", gw));
    EXPECT_TRUE(CNetworkUtils::GetDefaultGateway("eth1", gw));
    EXPECT_EQ(gw.value, 0x0A0101FEu);

    tagSNetworkState state;
    ASSERT_TRUE(CNetworkUtils::getNetworkState(state, "eth0"));
    EXPECT_EQ(state.gateway, (std::array<uint8_t, 4>{192, 168, 5, 1}));
    EXPECT_EQ(state.running, 1);
    eth0.addr = {192, 168, 5, 99};
    interfaces.setInterface("eth0", eth0);
    ASSERT_TRUE(CNetworkUtils::getNetworkState(state, "eth0"));
    EXPECT_EQ(state.ipAddr[3], 99);
    {
        std::lock_guard<std::mutex> lock(CNetworkUtils::getSNetworkStateMapMutex());
        EXPECT_EQ(CNetworkUtils::getSNetworkStateMap().at("eth0").ipAddr[3], 20) << "the map keeps the first";
    }
    EXPECT_TRUE(CNetworkUtils::IsConfigIp("eth0"));
    eth0.up = false;
    interfaces.setInterface("eth0", eth0);
    EXPECT_FALSE(CNetworkUtils::IsConfigIp("eth0"));
    EXPECT_FALSE(CNetworkUtils::IsConfigIp("eth9"));
}

TEST_F(NetworkSettingsTest, AddressTextConversion) {
    EXPECT_EQ(CNetworkUtils::transStringToIPNum("10.0.0.2"), 33554442u);
    EXPECT_EQ(CNetworkUtils::transStringToIPNum("10.1"), 16843018u);
    EXPECT_EQ(CNetworkUtils::transStringToIPNum(""), 0u);
    EXPECT_EQ(CNetworkUtils::transStringToIPNum("1.2.3.4.5"), 0x04030201u);
}

TEST_F(NetworkSettingsTest, PlayerFoundInTheProcessListAppliesAfterOneSecond) {
    runner.setHandler("ps", [](const Argv&) {
        platform::CommandResult r;
        r.started = true;
        r.exitCode = 0;
        r.output = "  PID NAME\n  812 com.tessaly.netplayer\n";
        return r;
    });
    CapturedLog log;
    CDeviceSimulator::SOptions options;
    options.startServices = false;
    CDeviceSimulator device(options);
    bool result = false;
    runWithClock([&] { result = CNetWorkConfig::waitConfigIPAddress(); });
    EXPECT_TRUE(result);
    EXPECT_TRUE(log.contains("netplayer exist"));
    int intents = 0;
    for (const auto& r : runner.records()) {
        intents += (!r.empty() && r[0] == "am") ? 1 : 0;
    }
    EXPECT_EQ(intents, 2) << "eth0 then eth1";
}

}  // namespace
