// The running service on the default emulated chassis, driven from outside as a host: changes
// the device notices by itself reach a host that asked for pushes, and the second-Ethernet status
// request over UDP is answered while the board-status sweeps share the SPI link.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "hostlink/HostFrameBuilder.h"
#include "hostlink/LoopSupport.h"
#include "support/RunningService.h"

namespace {

void seed(TempDeviceRoot& root) {
    ASSERT_TRUE(servicetest::seedDefaultChassis(root));
}

// Waits until the start-up progress (answer 0080) reports the device up: from then on the
// board-status sweeps run on the SPI link all the time.
bool waitUntilStarted(looptest::TcpClient& tcp) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline) {
        tcp.send(queryFrame(0x0080).bytes());
        auto frame = tcp.readFrame(1000);
        constexpr size_t kBlock = 8;
        if (frame.size() >= kBlock + 20 && bytes::getLE16(frame.data() + kBlock + 4) == 0x0080 &&
            bytes::getLE16(frame.data() + kBlock + 18) == 10000) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

}  // namespace

TEST(RunningServiceUdp, SecondEthernetStatusIsAnsweredWithRawFrameAndJsonWhileSweepsRun) {
    RunningService service([](TempDeviceRoot& root) { seed(root); });
    ASSERT_TRUE(service.started);
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(service.tcpPort, 60000));

    ASSERT_TRUE(waitUntilStarted(tcp));
    looptest::UdpClient host;
    ASSERT_TRUE(looptest::waitFor(
        [&] {
            host.sendTo(service.udpPort, looptest::textBytes("rk-ver"));
            return !host.receive(200).empty();
        },
        30000))
        << "the UDP channel never answered";
    HostFrame request;
    request.command = 0x00ab;
    request.payload = {0x00, 0x01};
    // Several requests over some time: each one must be answered, whatever FPGA traffic is on
    // the link when it comes.
    for (int i = 0; i < 5; ++i) {
        host.sendTo(service.udpPort, request.bytes());
        std::vector<uint8_t> raw;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Only 0800 frames and their JSON reach the requester.
        while (raw.empty() && std::chrono::steady_clock::now() < deadline) {
            raw = host.receive(1000);
        }
        ASSERT_EQ(raw.size(), 35u) << "request " << i;
        EXPECT_EQ(raw[0], 0x02);
        EXPECT_EQ(raw[16], 0x08);
        EXPECT_EQ(raw[17], 0x00);
        auto json = host.receive(5000);
        const std::string text(json.begin(), json.end());
        EXPECT_EQ(text.rfind("{\"isTimeOut\":", 0), 0u) << text;
        EXPECT_NE(text.find("\"phySendPackCnt\":"), std::string::npos) << text;
    }
    EXPECT_EQ(service.stop(), 0);
}
