#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "hostlink/HostFrameBuilder.h"
#include "hostlink/LoopSupport.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "platform/CommandRunner.h"
#include "coldstart/ColdStartSupport.h"
#include "support/RunningService.h"

namespace fs = std::filesystem;

namespace {

using coldstart::pcapFrames;
using coldstart::seed;

// The same, with the raw link to the FPGA captured into "emulated/raw-link.pcap".
void seedWithRawLinkCapture(TempDeviceRoot& root) {
    seed(root);
    const std::string chassisPath = root("/emulated/chassis.json");
    nlohmann::json chassis = nlohmann::json::parse(std::ifstream(chassisPath));
    chassis["rawLinkPcap"] = "raw-link.pcap";
    std::ofstream(chassisPath) << chassis.dump();
}

struct StartupRecord {
    uint8_t step = 0;
    uint16_t stepStatus = 0;
    uint16_t startupStatus = 0;
    uint16_t progress = 0;
};

// The 0080 record of a push (32-byte push header) or of a query answer (8-byte answer header).
bool startupRecordOf(const std::vector<uint8_t>& frame, bool& isPush, StartupRecord& out) {
    if (frame.size() < 8) {
        return false;
    }
    isPush = bytes::getLE16(frame.data()) == IDataToHost::kPushCommand;
    const size_t at = isPush ? IDataToHost::kPushHeaderSize : 8;
    if (frame.size() < at + 20) {
        return false;
    }
    const uint8_t* b = frame.data() + at;
    if (bytes::getLE32(b) != 0xABABABABu || bytes::getLE16(b + 4) != 0x0080 || bytes::getLE16(b + 6) != 20) {
        return false;
    }
    out = {b[13], bytes::getLE16(b + 14), bytes::getLE16(b + 16), bytes::getLE16(b + 18)};
    return true;
}

}  // namespace

// A host's transparent receiving-card data goes out on the raw link to the FPGA as a receiving-card
// packet through the back board, as the capture of the link shows it.
TEST(ColdStart, TransparentReceivingCardDataReachesTheRawLink) {
    RunningService service(seedWithRawLinkCapture);
    ASSERT_TRUE(service.started);
    looptest::TcpClient host;
    ASSERT_TRUE(host.connectTo(service.tcpPort, 60000));

    HostFrame transparent;
    transparent.command = 0x00cd;
    transparent.payload = {0xFF, 0xFF, 0x00, 0x0C, 3, 0, 0x6B, 0x7C, 0x8D};  // every port, via the back board
    const std::string pcap = service.root("/emulated/raw-link.pcap");
    std::vector<uint8_t> packet;
    // The back board is known once the first board-status sweeps are in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (packet.empty() && std::chrono::steady_clock::now() < deadline) {
        host.send(transparent.bytes());
        looptest::waitFor(
            [&] {
                for (const auto& f : pcapFrames(pcap)) {
                    if (f.size() >= 64 && f[32] == 0x01 && f[48] == 0xCC) {
                        packet = f;
                        return true;
                    }
                }
                return false;
            },
            500);
    }
    ASSERT_FALSE(packet.empty()) << "no receiving-card packet on the raw link";
    // FPGA command 1 to the back board (slot 0xFFFF, type 0xF1) with the 1 ms interval, the
    // packet to every port of the chip and the three data bytes.
    const std::vector<uint8_t> head = {0x01, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0xF1};
    EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 32, packet.begin() + 39), head);
    EXPECT_EQ(bytes::getLE16(packet.data() + 32 + 14), 10);
    const std::vector<uint8_t> rcv = {0xCC, 0xFF, 0x00, 0x03, 0xFF, 3, 0, 0x6B, 0x7C, 0x8D};
    EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 48, packet.begin() + 58), rcv);
    EXPECT_EQ(service.stop(), 0);
}

// The real service, started cold on the default emulated chassis: a host that subscribed to
// pushes sees the start-up progress rise to 100 %, and a parameter change asked for during the
// start reaches its file only once the stored parameters are ready.
TEST(ColdStart, ProgressReachesCompleteAndParameterFilesComeOnlyAfterReady) {
    RunningService service([](TempDeviceRoot& root) { seed(root); });
    ASSERT_TRUE(service.started);
    looptest::TcpClient host;
    ASSERT_TRUE(host.connectTo(service.tcpPort, 60000));

    HostFrame subscribe;
    subscribe.command = 0x0082;
    subscribe.payload = {1, 0, 0, 0, 0x01};  // a client that wants pushes
    host.send(subscribe.bytes());
    // Power-on mode changed while the device starts: its file must wait for the ready gate.
    HostFrame mode;
    mode.command = 0x00a4;
    mode.sub = 0x03;
    mode.payload = {0};
    host.send(mode.bytes());

    const std::string modeFile =
        service.root("/data/local/videoProcessor/saveParam/Varduna/powerModule/powerModuleParam");
    std::vector<StartupRecord> pushes;
    int notReadyAnswers = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    auto lastQuery = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() - lastQuery > std::chrono::milliseconds(500)) {
            host.send(queryFrame(0x0080).bytes());
            lastQuery = std::chrono::steady_clock::now();
        }
        auto frame = host.readFrame(500);
        bool isPush = false;
        StartupRecord r;
        if (!startupRecordOf(frame, isPush, r)) {
            continue;
        }
        if (!isPush) {
            // Before step 7 has finished the parameters cannot be ready.
            if (r.step < 7 || (r.step == 7 && r.stepStatus == 255)) {
                ++notReadyAnswers;
                EXPECT_FALSE(fs::exists(modeFile)) << "written before the parameters were ready";
            }
            continue;
        }
        pushes.push_back(r);
        if (r.progress == 10000 && r.startupStatus == 0) {
            break;
        }
    }
    ASSERT_FALSE(pushes.empty()) << "no start-up progress was pushed";
    EXPECT_EQ(pushes.back().progress, 10000);
    EXPECT_EQ(pushes.back().startupStatus, 0);
    EXPECT_GE(pushes.size(), 2u);
    for (size_t i = 0; i + 1 < pushes.size(); ++i) {
        EXPECT_LT(pushes[i].progress, 10000) << "100 % comes last";
        EXPECT_LE(pushes[i].progress, pushes[i + 1].progress);
    }
    EXPECT_GE(pushes.back().step, 7) << "the stored parameters went to the FPGA";
    EXPECT_GT(notReadyAnswers, 0) << "the start was seen before the parameters were ready";

    EXPECT_TRUE(looptest::waitFor([&] { return fs::exists(modeFile); }, 30000))
        << "the change is written once the parameters are ready";
    EXPECT_EQ(service.stop(), 0);
}

// The raw link of a cold start, read by an outside reader: the burst of 256 invalid frames, then,
// after the two settling pauses, the power-on push; every frame from the ARM to the FPGA with the
// link's addresses and type and at least 64 bytes long.
TEST(ColdStart, RawLinkCaptureShowsTheBurstThenThePowerOnPush) {
    RunningService service(seedWithRawLinkCapture);
    ASSERT_TRUE(service.started);
    constexpr size_t kBurst = 256;
    constexpr size_t kBurstFrameSize = 1450;
    constexpr size_t kCmd = 48;
    // The board-information request goes out every second, push or not.
    constexpr uint8_t kBoardRequest = 0x09;
    const uint8_t armMac[6] = {0x40, 0x22, 0x33, 0x44, 0x55, 0x66};
    const std::string pcap = service.root("/emulated/raw-link.pcap");
    auto fromArm = [&](const std::vector<uint8_t>& f) {
        return f.size() > kCmd && std::equal(armMac, armMac + 6, f.begin() + 6);
    };
    auto pushArrived = [&] {
        size_t burst = 0;
        for (const auto& f : pcapFrames(pcap)) {
            if (!fromArm(f)) {
                continue;
            }
            burst += f.size() == kBurstFrameSize ? 1 : 0;
            if (burst == kBurst && f.size() != kBurstFrameSize && f[kCmd] != kBoardRequest) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(looptest::waitFor(pushArrived, 240000)) << "no power-on push after the burst";

    platform::RealCommandRunner runner;
    auto read = runner.run({"tshark", "-r", pcap, "-Y", "eth.src == 40:22:33:44:55:66", "-T", "fields", "-e",
                            "frame.time_epoch", "-e", "eth.dst", "-e", "eth.src", "-e", "eth.type", "-e",
                            "frame.len", "-e", "data.data"});
    ASSERT_TRUE(read.started);
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // The command byte in tshark's hex of what follows the 14-byte Ethernet header.
    constexpr size_t kCmdHex = (kCmd - 14) * 2;
    std::istringstream lines(read.output);
    std::string line;
    size_t burst = 0;
    double firstBurst = 0;
    double push = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        double time = 0;
        std::string dst, src, type, data;
        size_t len = 0;
        if (!(fields >> time >> dst >> src >> type >> len >> data)) {
            continue;  // tshark's own remarks (a record still being written at the end)
        }
        data.erase(std::remove(data.begin(), data.end(), ':'), data.end());
        EXPECT_EQ(dst, "30:22:33:44:55:66") << line;
        EXPECT_EQ(type, "0x0a00") << line;
        EXPECT_GE(len, 64u) << line;
        if (len == kBurstFrameSize) {
            firstBurst = burst == 0 ? time : firstBurst;
            ++burst;
        } else if (burst == kBurst && push == 0 && data.size() >= kCmdHex + 2 &&
                   data.substr(kCmdHex, 2) != "09") {
            push = time;
        }
    }
    EXPECT_EQ(burst, kBurst);
    ASSERT_GT(push, 0) << "tshark sees no push after the burst";
    // Both pauses count from the moment the burst was queued; its first frame leaves a little
    // after that, as the link paces it.
    constexpr double kQueueAllowance = 0.05;
    EXPECT_GE(push - firstBurst, 2.0 - kQueueAllowance) << "the push waits for the two settling pauses";
    EXPECT_EQ(service.stop(), 0);
}
