#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

#include "platform/ByteOrder.h"
#include "platform/CommandRunner.h"
#include "platform/RawLink.h"
#include "platform/Spi.h"
#include "platform/emu/EmulatedChassis.h"
#include "platform/emu/EmulatedFpga.h"
#include "support/TempDeviceRoot.h"

using platform::emu::ChassisDescription;
using platform::emu::EmulatedFpga;
using platform::emu::FpgaLink;
using platform::emu::FrameDirection;
using Bytes = std::vector<uint8_t>;

namespace {

// The back board's second-Ethernet status request as the service writes it over SPI.
Bytes eth2StatusRequest() {
    Bytes f(36, 0);
    f[0] = 0x01;
    f[1] = 0xF1;
    f[3] = 1;
    f[6] = 0xF1;
    f[14] = 20;
    f[16] = 0x07;
    return f;
}

Bytes eth2SwitchRequest(uint8_t function, uint8_t on) {
    Bytes f(24, 0);
    f[0] = 0x01;
    f[1] = 0xF1;
    f[3] = 1;
    f[6] = 0xF1;
    f[14] = 8;
    f[16] = 0xFE;
    f[17] = function;
    f[18] = on;
    return f;
}

Bytes linkHeaderToFpga() {
    Bytes h = {0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x22, 0x33, 0x44, 0x55, 0x66, 0x0A, 0x00};
    h.resize(32, 0);
    return h;
}

ChassisDescription testChassis() {
    ChassisDescription d = ChassisDescription::defaults();
    d.eth2 = {0, 1, 1, 0, 10, 9, 0};
    return d;
}

// Reads one FPGA frame the way the service does: header transfer, then the rest.
Bytes spiRead(platform::ISpiLink& spi) {
    uint8_t tx[64] = {0x02};
    uint8_t rx[64] = {};
    spi.setChipSelect(1);
    spi.transfer(tx, rx, sizeof(rx), 10000000, 8);
    Bytes frame(rx, rx + 64);
    uint16_t len = bytes::getLE16(rx + 14);
    if (rx[0] == 0x02 && len >= 49) {
        Bytes zeros(len - 48, 0), rest(len - 48, 0);
        spi.transfer(zeros.data(), rest.data(), rest.size(), 10000000, 8);
        frame.insert(frame.end(), rest.begin(), rest.end());
    } else if (rx[0] == 0x02) {
        frame.resize(16 + len);
    }
    spi.setChipSelect(0);
    return frame;
}

std::atomic<int> g_sigio{0};
void onSigio(int) {
    g_sigio.fetch_add(1);
}

}  // namespace

TEST(ChassisDescription, ModelsAndTheirDeviceIds) {
    struct Case {
        const char* model;
        int id;
    };
    for (auto c : {Case{"Tolvane", 35}, Case{"Vardo", 38}, Case{"Varduna", 39}, Case{"Sorrine", 41}}) {
        ChassisDescription d;
        std::string error;
        ASSERT_TRUE(ChassisDescription::parse(std::string("{\"model\":\"") + c.model + "\"}", d, error))
            << error;
        EXPECT_EQ(d.deviceId, c.id) << c.model;
    }
    ChassisDescription d;
    std::string error;
    EXPECT_FALSE(ChassisDescription::parse(R"({"model":"Unknown"})", d, error));
    EXPECT_FALSE(ChassisDescription::parse(R"({"model":"Vardo","deviceId":39})", d, error));
    EXPECT_FALSE(ChassisDescription::parse(R"([1,2])", d, error));
    EXPECT_FALSE(ChassisDescription::parse(R"({"slots":[{"slot":1},{"slot":1}]})", d, error));
}

TEST(ChassisDescription, ShippedDefaultMatchesBuiltInAndReadsCards) {
    std::ifstream in(std::filesystem::path(TRELLAN_TEST_SOURCE_DIR) / "platform/emu/default-chassis.json");
    std::stringstream ss;
    ss << in.rdbuf();
    ChassisDescription file;
    std::string error;
    ASSERT_TRUE(ChassisDescription::parse(ss.str(), file, error)) << error;
    ChassisDescription builtIn = ChassisDescription::defaults();
    EXPECT_EQ(file.extra, builtIn.extra);
    EXPECT_EQ(file.model, "Varduna");
    ASSERT_NE(file.card(0), nullptr);
    EXPECT_EQ(file.card(0)->ports.size(), 4u);
    EXPECT_TRUE(file.card(0)->ports[0].signal);
    EXPECT_EQ(file.card(0)->ports[1].width, 3840);
    EXPECT_EQ(file.card(8)->ports.size(), 16u);
    EXPECT_EQ(file.card(8)->chips[0].majorVersion, 3);
    EXPECT_EQ(file.backBoard.boardId, 0xF1);
    EXPECT_EQ(file.backBoard.chips.size(), 2u);
    EXPECT_EQ(file.i2cDevices.size(), 1u);
}

TEST(ChassisDescription, DeviceRootDescriptionIsUsedAndPcapPathIsRelativeToIt) {
    TempDeviceRoot root;
    root.writeFile("/emulated/chassis.json", R"({"model":"Sorrine","rawLinkPcap":"raw.pcap"})");
    ChassisDescription d;
    std::string error;
    ASSERT_TRUE(ChassisDescription::loadFromDeviceRoot(d, error)) << error;
    EXPECT_EQ(d.deviceId, 41);
    EXPECT_EQ(d.rawLinkPcap, root("/emulated/raw.pcap"));
}

class EmulatedFpgaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("DEVICE_EMULATED", "1", 1);
        platform::emu::loadEmulatedChassis(testChassis());
    }
    EmulatedFpga& fpga = EmulatedFpga::instance();
    TempDeviceRoot root;
};

TEST_F(EmulatedFpgaTest, SpiStatusRequestIsRecordedAndAnsweredWithFrame0800) {
    auto spi = platform::createSpiLink();
    ASSERT_TRUE(spi->openBus("/dev/spidev32766.0"));
    Bytes req = eth2StatusRequest();
    Bytes rx(req.size());
    spi->setChipSelect(1);
    ASSERT_TRUE(spi->transfer(req.data(), rx.data(), req.size(), 10000000, 8));
    spi->setChipSelect(0);

    auto sent = fpga.framesToFpga(FpgaLink::Spi);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], req);
    EXPECT_EQ(fpga.pendingSpiFrames(), 1u);

    Bytes answer = spiRead(*spi);
    Bytes expected = {0x02, 0xF1, 0x00, 0,    0,    0,    0xF1, 0, 0, 0, 0, 0, 0, 0, 19, 0,  // head, L = 19
                      0x08, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,                              // 0800, status
                      10,   0,    0,    0,    9,    0,    0,    0, 0, 0, 0, 0};              // counters
    EXPECT_EQ(answer, expected);
    EXPECT_EQ(fpga.pendingSpiFrames(), 0u);
    // Nothing waiting: the header answer carries no read marker.
    EXPECT_EQ(spiRead(*spi)[0], 0x00);
}

TEST_F(EmulatedFpgaTest, SpiSwitchRequestsMoveTheFunctionState) {
    auto spi = platform::createSpiLink();
    spi->openBus("x");
    for (auto [fn, on] : {std::pair<uint8_t, uint8_t>{2, 1}, {3, 5}, {2, 0}}) {
        Bytes req = eth2SwitchRequest(fn, on), rx(req.size());
        spi->transfer(req.data(), rx.data(), req.size(), 10000000, 8);
    }
    EXPECT_FALSE(fpga.eth2Function(2));
    EXPECT_TRUE(fpga.eth2Function(3));
    EXPECT_EQ(fpga.pendingSpiFrames(), 0u);
}

TEST_F(EmulatedFpgaTest, SpiReadsFramesOfEveryLengthAndAnswererTableIsOpen) {
    auto spi = platform::createSpiLink();
    spi->openBus("x");
    // Later work plugs its own answers in by command byte.
    fpga.setAnswerer(0x0A, [](EmulatedFpga& f, const platform::emu::FpgaRequest& r) {
        Bytes body(3440 - 0, 0x5A);
        body[0] = 0x0A;
        f.answer(r, EmulatedFpga::buildFrame(r.slot(), r.boardType(), r.chipIdx(), body));
        Bytes small = {0x0A, 0x01};
        f.answer(r, EmulatedFpga::buildFrame(r.slot(), r.boardType(), r.chipIdx(), small));
    });
    Bytes req(20, 0);
    req[0] = 1;
    req[1] = 3;
    req[6] = 0x11;
    req[16] = 0x0A;
    Bytes rx(req.size());
    spi->transfer(req.data(), rx.data(), req.size(), 0, 8);
    Bytes big = spiRead(*spi);
    ASSERT_EQ(big.size(), 3456u);
    EXPECT_EQ(bytes::getLE16(big.data() + 14), 3440);
    EXPECT_EQ(big[1], 3);
    EXPECT_EQ(big[6], 0x11);
    EXPECT_EQ(big[3455], 0x5A);
    Bytes small = spiRead(*spi);
    EXPECT_EQ(small.size(), 18u);
    EXPECT_EQ(small[17], 0x01);
    fpga.setAnswerer(0x0A, nullptr);
}

TEST_F(EmulatedFpgaTest, InterruptIsRaisedOnlyWhenArmedAndHandled) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = onSigio;
    ::sigaction(SIGIO, &sa, &old);
    g_sigio = 0;
    fpga.setInterruptArmed(false);
    fpga.answerOnSpi(EmulatedFpga::buildFrame(1, 2, 0, {0x0A}), true);
    EXPECT_EQ(g_sigio.load(), 0);

    auto spi = platform::createSpiLink();
    ASSERT_TRUE(spi->openInterrupt("/dev/spi_device"));
    fpga.answerOnSpi(EmulatedFpga::buildFrame(1, 2, 0, {0x0A}), true);
    for (int i = 0; i < 100 && g_sigio.load() == 0; ++i) {
        ::usleep(1000);
    }
    EXPECT_EQ(g_sigio.load(), 1);
    fpga.setInterruptArmed(false);
    ::sigaction(SIGIO, &old, nullptr);
}

TEST_F(EmulatedFpgaTest, RawLinkAnswersOnlyFramesForTheFpgaAndCapturesThemForTshark) {
    std::string pcap = root("/emulated/raw.pcap");
    ASSERT_TRUE(fpga.startPcap(pcap));
    auto link = platform::createRawLink();
    platform::IRawLink::OpenError err;
    ASSERT_TRUE(link->open("eth2", err));

    Bytes req = linkHeaderToFpga();
    Bytes status = eth2StatusRequest();
    req.insert(req.end(), status.begin(), status.end());
    req.resize(64, 0);
    ASSERT_EQ(link->send(req.data(), req.size()), 64);

    Bytes other = req;
    other[0] = 0x31;  // another destination: taken off the wire, never answered
    link->send(other.data(), other.size());

    pollfd p{link->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    uint8_t buf[3456];
    uint8_t from[16];
    ssize_t n = link->receive(buf, sizeof(buf), from);
    ASSERT_EQ(n, 67);  // the 35-byte answer behind the link header
    Bytes got(buf, buf + n);
    Bytes head = {0x40, 0x22, 0x33, 0x44, 0x55, 0x66, 0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x0A, 0x00};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), got.begin()));
    EXPECT_EQ(got[48], 0x08);
    EXPECT_EQ(got[49], 0x00);
    EXPECT_EQ(::poll(&p, 1, 50), 0);  // the frame for another address got no answer

    auto sent = fpga.framesToFpga(FpgaLink::Raw);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], req);
    EXPECT_EQ(sent[1], other);
    fpga.stopPcap();

    platform::RealCommandRunner runner;
    auto r = runner.run({"tshark", "-r", pcap, "-T", "fields", "-e", "eth.dst", "-e", "eth.src", "-e",
                         "eth.type", "-e", "frame.len"});
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("30:22:33:44:55:66\t40:22:33:44:55:66\t0x0a00\t64"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("40:22:33:44:55:66\t30:22:33:44:55:66\t0x0a00\t67"), std::string::npos)
        << r.output;
    link->close();
}
