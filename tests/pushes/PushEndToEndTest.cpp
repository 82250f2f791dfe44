// The running service on the default emulated chassis, driven from outside as a host: changes
// the device notices by itself reach a host that asked for pushes, and the second-Ethernet status
// request over UDP is answered while the board-status sweeps share the SPI link.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hostlink/HostFrameBuilder.h"
#include "hostlink/LoopSupport.h"
#include "support/RunningService.h"
#include "support/SeededRoot.h"

namespace {

void seed(TempDeviceRoot& root) {
    ASSERT_NO_FATAL_FAILURE(servicetest::seedDefaultChassis(root));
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

// A host that asked for pushes (command 008200).
void subscribe(looptest::TcpClient& tcp) {
    HostFrame subscribe;
    subscribe.command = 0x0082;
    subscribe.payload = {1, 0, 0, 0, 0x01};
    tcp.send(subscribe.bytes());
}

// The block of the first push frame carrying the answer code, read within the time-out (other
// frames are skipped); empty when none came.
std::vector<uint8_t> awaitPush(looptest::TcpClient& tcp, uint16_t code, std::chrono::seconds timeout) {
    constexpr size_t kPushHeader = 32;
    // A host that stays silent is dropped after its heartbeat period: this one beats while it waits.
    const std::vector<uint8_t> beat = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto nextBeat = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() >= nextBeat) {
            tcp.send(beat);
            nextBeat = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        auto frame = tcp.readFrame(500);
        if (frame.size() < kPushHeader + 8 || bytes::getLE16(frame.data()) != 0x00F8) {
            continue;
        }
        const uint8_t* block = frame.data() + kPushHeader;
        if (bytes::getLE32(block) == 0xABABABABu && bytes::getLE16(block + 4) == code) {
            return std::vector<uint8_t>(frame.begin() + kPushHeader, frame.end());
        }
    }
    return {};
}

}  // namespace

// The back-plane fans are first measured in the first sweeps: the host sees them in a 00f5 push.
// Later the FPGA falls silent: 5 s on, the host gets the device error code (01b0) pushed.
TEST(RunningServicePushes, FanChangeAndSilentFpgaReachASubscribedHost) {
    RunningService service([](TempDeviceRoot& root) { seed(root); });
    ASSERT_TRUE(service.started);
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(service.tcpPort, 60000));
    subscribe(tcp);

    auto fans = awaitPush(tcp, 0x00F5, std::chrono::seconds(120));
    ASSERT_GE(fans.size(), 32u) << "no fan push";
    EXPECT_EQ(bytes::getLE16(fans.data() + 6), fans.size()) << "one packet holds the block";
    EXPECT_EQ(bytes::getLE32(fans.data() + 8), 32u);
    const uint16_t count = bytes::getLE16(fans.data() + 12);
    ASSERT_GT(count, 0u);
    ASSERT_EQ(fans.size(), 32u + 32u * count);
    bool measured = false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = fans.data() + 32 + 32 * i;
        EXPECT_EQ(bytes::getLE16(e), 241) << "back-board fans";
        EXPECT_EQ(e[2], 241);
        EXPECT_EQ(bytes::getLE16(e + 14), 4500);
        measured = measured || bytes::getLE16(e + 21) != 0;
    }
    EXPECT_TRUE(measured) << "a measured fan speed";

    ASSERT_TRUE(waitUntilStarted(tcp));
    { std::ofstream(service.root("/emulated/fpga-silent")) << "\n"; }
    auto error = awaitPush(tcp, 0x01B0, std::chrono::seconds(60));
    std::filesystem::remove(service.root("/emulated/fpga-silent"));
    ASSERT_EQ(error.size(), 39u) << "no device error push after the FPGA fell silent";
    EXPECT_EQ(bytes::getLE16(error.data() + 6), 39);
    EXPECT_GE(bytes::getLE16(error.data() + 16), 2026) << "a four-digit year";
    EXPECT_EQ(service.stop(), 0);
}

// What the loop switches on as it starts: the HTTP server (8080, here its test port) answers, and
// the USB drive monitor runs before any stop.
TEST(RunningServiceStart, HttpServerAnswersAndUsbDriveMonitorIsReleased) {
    const std::string console = testing::TempDir() + "/start-console.log";
    RunningService service([](TempDeviceRoot& root) { seed(root); }, console);
    ASSERT_TRUE(service.started);
    looptest::TcpClient tcp;
    ASSERT_TRUE(tcp.connectTo(service.tcpPort, 60000));
    looptest::TcpClient http;
    ASSERT_TRUE(http.connectTo(service.httpPort, 30000));
    const std::string get = "GET /no-such-route HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    http.send(std::vector<uint8_t>(get.begin(), get.end()));
    auto answer = http.read(12, 10000);
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "HTTP/1.1 404");

    auto consoleText = [&] {
        std::ifstream in(console);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(looptest::waitFor(
        [&] {
            return consoleText().find("Service: UsbDriveMonitorService started successful") !=
                   std::string::npos;
        },
        30000));
    EXPECT_EQ(consoleText().find("Caught an interrupt signal"), std::string::npos);
    ASSERT_TRUE(waitUntilStarted(tcp));
    EXPECT_EQ(service.stop(), 0);
}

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
