#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "coldstart/ColdStartSupport.h"
#include "hostlink/HostFrameBuilder.h"
#include "hostlink/LoopSupport.h"
#include "platform/ByteOrder.h"
#include "platform/CommandRunner.h"
#include "support/RunningService.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The light controller's "off" message.
const Bytes kLightOff = {0xF7, 0x00, 0x10, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x01, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x00, 0xF2, 0x01};

// The block of a query answer (after its 8-byte answer header).
Bytes ask(looptest::TcpClient& host, uint16_t code, const Bytes& params = {}) {
    HostFrame f = queryFrame(code);
    f.payload.insert(f.payload.end(), params.begin(), params.end());
    host.send(f.bytes());
    for (int i = 0; i < 20; ++i) {
        Bytes a = host.readFrame(10000);
        if (a.size() >= 16 && bytes::getLE32(a.data() + 8) == 0xABABABABu &&
            bytes::getLE16(a.data() + 12) == code) {
            return Bytes(a.begin() + 8, a.end());
        }
    }
    return {};
}

Bytes boardList(uint16_t slot, uint8_t type) {
    return {1, 0, 0, 0, static_cast<uint8_t>(slot & 0xFF), static_cast<uint8_t>(slot >> 8), type, 0};
}

// Everything the far end of an emulated serial line receives within the time.
Bytes readLine(const std::string& link, size_t want, int timeoutMs) {
    Bytes got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = -1;
    while (std::chrono::steady_clock::now() < until && got.size() < want) {
        if (fd < 0) {
            fd = ::open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                ::usleep(100000);
                continue;
            }
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            uint8_t buf[256];
            const ssize_t n = ::read(fd, buf, sizeof(buf));
            if (n > 0) {
                got.insert(got.end(), buf, buf + n);
            }
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return got;
}

}  // namespace

// The running service on the default chassis: the light goes off over its serial line once the
// start is done; the sub-board answers show the slot table, the back board's chips, the main
// board's revision and SoC temperature; a reboot request reaches the power microcontroller.
TEST(MainBoardEndToEnd, LightAnswersAndPowerFrameOnTheDefaultChassis) {
    RunningService service([](TempDeviceRoot& root) {
        coldstart::seed(root);
        root.writeFile("/sys/devices/virtual/thermal/thermal_zone0/temp", "45123\n");
    });
    ASSERT_TRUE(service.started);

    const Bytes light = readLine(service.root("/emulated/serial/ttyS2"), kLightOff.size(), 120000);
    EXPECT_EQ(light, kLightOff);

    looptest::TcpClient host;
    ASSERT_TRUE(host.connectTo(service.tcpPort, 60000));
    const Bytes list = ask(host, 0x0062);
    ASSERT_EQ(list.size(), 584u);
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 13),
              (Bytes{0xAB, 0xAB, 0xAB, 0xAB, 0x62, 0x00, 0x48, 0x02, 0x0C, 0x00, 0x00, 0x00, 0x2E}));
    EXPECT_EQ(list[16], 1);
    const struct {
        uint8_t family;
        uint16_t slot;
        uint8_t type;
    } fixed[] = {{1, 0x00F0, 240}, {3, 0x00F8, 248},  {2, 0x00F1, 241},
                 {6, 0x00E0, 193}, {12, 0x2000, 251}, {12, 0x2001, 251}};
    for (size_t i = 0; i < 6; ++i) {
        const uint8_t* s = list.data() + 32 + 12 * (40 + i);
        EXPECT_EQ(s[0], fixed[i].family) << i;
        EXPECT_EQ(bytes::getLE16(s + 2), fixed[i].slot) << i;
        EXPECT_EQ(s[4], fixed[i].type) << i;
    }

    const Bytes none = ask(host, 0x00F1, boardList(0x1005, 1));
    ASSERT_EQ(none.size(), 32u);
    EXPECT_EQ(bytes::getLE16(none.data() + 6), 32);
    EXPECT_EQ(none[12], 0);

    // The back board is valid once its first sweeps are in.
    Bytes back;
    ASSERT_TRUE(looptest::waitFor(
        [&] {
            back = ask(host, 0x00F0, boardList(0x00F1, 241));
            return back.size() > 32 && back[12] == 1;
        },
        60000));
    EXPECT_EQ(Bytes(back.begin() + 32, back.begin() + 37), (Bytes{0x20, 0x00, 0xF1, 0x00, 0xF1}));
    ASSERT_GE(back[32 + 6], 2);
    for (int chip = 0; chip < 2; ++chip) {
        const uint8_t* e = back.data() + 64 + 48 * chip;
        EXPECT_EQ(e[7], 1) << chip;  // major, as chassis.json has it
        EXPECT_EQ(e[8], 0) << chip;
    }

    // The power microcontroller's own status (version 1.3 in the emulated chassis) reaches chip 3
    // through the once-a-second report on the I2C-7 channel.
    Bytes main;
    EXPECT_TRUE(looptest::waitFor(
        [&] {
            main = ask(host, 0x00F0, boardList(240, 240));
            return main.size() >= 64u + 4 * 48 && main[64 + 3 * 48 + 7] == 1 && main[64 + 3 * 48 + 8] == 3;
        },
        30000));
    ASSERT_GE(main.size(), 64u);
    ASSERT_EQ(main[32 + 6], 4) << "revision 4 carries the power microcontroller (chip 3)";
    for (int chip = 0; chip < 4; ++chip) {
        const uint8_t* e = main.data() + 64 + 48 * chip;
        EXPECT_EQ(bytes::getLE16(e + 4), 4) << chip;
        EXPECT_EQ(e[6], 4) << chip;
    }
    const Bytes temps = ask(host, 0x00F1, boardList(240, 240));
    ASSERT_GE(temps.size(), 64u + 2 * 16);
    const uint8_t* program = temps.data() + 64 + 16;  // chip 1, the program package
    EXPECT_EQ(program[0], 2);
    EXPECT_EQ(bytes::getLE16(program + 4), 4512);

    HostFrame reboot;
    reboot.command = 0x00a4;
    reboot.sub = 0x02;
    const std::string pattern = "TrellanPowerCtl!";
    reboot.payload.assign(pattern.begin(), pattern.end());
    host.send(reboot.bytes());
    const std::string log = service.root("/emulated/power-mcu.log");
    std::string lines;
    EXPECT_TRUE(looptest::waitFor(
        [&] {
            std::ifstream in(log);
            std::stringstream ss;
            ss << in.rdbuf();
            lines = ss.str();
            return !lines.empty();
        },
        30000));
    EXPECT_EQ(lines, "06 01 00 00 00 00 00 F0 03 00 00 00 00 00 00 00 00 06 0C 05 00 00 00 00 00 00 00\n");
    EXPECT_EQ(service.stop(), 0);
}

// Without the light's serial line the same message leaves through the FPGA: a command-7 frame to
// slot 240 as board 252, 81 bytes on the raw link.
TEST(MainBoardEndToEnd, LightMessageThroughTheFpgaWithoutItsLine) {
    RunningService service([](TempDeviceRoot& root) {
        coldstart::seed(root, [](nlohmann::json& chassis) {
            chassis["absentSerialPorts"] = {"ttyS2"};
            chassis["rawLinkPcap"] = "raw-link.pcap";
        });
    });
    ASSERT_TRUE(service.started);
    const std::string pcap = service.root("/emulated/raw-link.pcap");
    Bytes frame;
    ASSERT_TRUE(looptest::waitFor(
        [&] {
            for (const auto& f : coldstart::pcapFrames(pcap)) {
                if (f.size() >= 52 && f[32 + 16] == 0x07 && f[32 + 6] == 252) {
                    frame = f;
                    return true;
                }
            }
            return false;
        },
        120000));
    EXPECT_EQ(frame.size(), 81u);
    EXPECT_EQ(bytes::getLE16(frame.data() + 33), 240);
    EXPECT_EQ(bytes::getLE16(frame.data() + 32 + 14), 33);
    EXPECT_EQ(Bytes(frame.begin() + 52, frame.end()), kLightOff);
    EXPECT_FALSE(std::filesystem::exists(service.root("/emulated/serial/ttyS2")));
    EXPECT_EQ(service.stop(), 0);

    // A second reader of the capture sees the frame on the link to the FPGA, with the message.
    platform::RealCommandRunner runner;
    auto r = runner.run({"tshark", "-r", pcap, "-Y", "frame.len == 81 && eth.type == 0x0a00", "-T", "fields",
                         "-e", "eth.dst", "-e", "data.data"});
    if (!r.started) {
        GTEST_SKIP() << "tshark is not installed";
    }
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("30:22:33:44:55:66\t"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("f700101d000000000002000000000000fc01000000000000f40100f201"), std::string::npos)
        << r.output;
}
