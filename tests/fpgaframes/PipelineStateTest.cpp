#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "boards/FpgaStandIns.h"
#include "platform/ByteOrder.h"
#include "platform/CommandRunner.h"
#include "platform/emu/ChassisDescription.h"
#include "support/TempDeviceRoot.h"

using namespace platform::emu;

// What the emulated pipeline keeps of the frames it took: screen state per board, open batches
// per group, and the capture of the SPI link.
namespace {

using Bytes = std::vector<uint8_t>;

Bytes frame(uint16_t slot, uint8_t type, uint8_t groupFlag, uint8_t group, Bytes body) {
    Bytes f(16, 0);
    f[0] = 1;
    bytes::putLE16(f.data() + 1, slot);
    f[4] = groupFlag;
    f[5] = group;
    f[6] = type;
    bytes::putLE16(f.data() + 14, static_cast<uint16_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

struct PipelineState : ::testing::Test {
    TempDeviceRoot root;
    void TearDown() override { EmulatedFpga::instance().load(ChassisDescription::defaults()); }
};

}  // namespace

TEST_F(PipelineState, KeepsTheLastScreenStateAndTheOpenBatches) {
    EmulatedFpga& fpga = EmulatedFpga::instance();
    fpga.load(ChassisDescription::defaults());
    EXPECT_EQ(fpga.screenOff(0x1010, 0x90), std::nullopt);
    Bytes enable = frame(0x1010, 0x90, 1, 3, {0x81, 1});
    fpga.spiTransfer(enable.data(), nullptr, enable.size());
    EXPECT_EQ(fpga.screenOff(0x1010, 0x90), std::optional<uint8_t>(1));

    Bytes start = frame(241, 241, 1, 3, {0x48, 0, 3, 0, 0, 0, 0, 0});
    Bytes plainStart = frame(241, 241, 0, 0, {0x48, 0, 0, 0, 0, 0, 0, 0});
    fpga.spiTransfer(start.data(), nullptr, start.size());
    fpga.spiTransfer(plainStart.data(), nullptr, plainStart.size());
    EXPECT_EQ(fpga.openBatch(uint8_t(3)), std::optional<uint8_t>(3));
    EXPECT_EQ(fpga.openBatch(std::nullopt), std::optional<uint8_t>(0));
    Bytes end = frame(241, 241, 1, 3, {0x49, 0, 3, 0, 0, 0, 0, 0});
    fpga.spiTransfer(end.data(), nullptr, end.size());
    EXPECT_EQ(fpga.openBatch(uint8_t(3)), std::nullopt);
    EXPECT_EQ(fpga.openBatch(std::nullopt), std::optional<uint8_t>(0));
}

// Each ARM-to-FPGA SPI frame becomes one record of a capture of a private link type, as it was
// written from the FPGA head on; an outside reader takes it.
TEST_F(PipelineState, SpiFramesAreCapturedWhenTheChassisAsksForIt) {
    ChassisDescription d = ChassisDescription::defaults();
    d.spiCapture = root.path() + "/spi.pcap";
    EmulatedFpga::instance().load(d);
    const Bytes one = frame(0x2000, 0xA0, 0, 0, {0x09, 0, 0, 1});
    const Bytes two = frame(241, 241, 0, 0, Bytes(40, 0x5A));
    EmulatedFpga::instance().spiTransfer(one.data(), nullptr, one.size());
    EmulatedFpga::instance().spiTransfer(two.data(), nullptr, two.size());

    std::ifstream in(d.spiCapture, std::ios::binary);
    const Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(all.size(), 24u + 16 + one.size() + 16 + two.size());
    EXPECT_EQ(bytes::getLE32(all.data()), 0xA1B2C3D4u);
    EXPECT_EQ(bytes::getLE32(all.data() + 20), 147u);
    EXPECT_EQ(bytes::getLE32(all.data() + 24 + 8), one.size());
    EXPECT_EQ(Bytes(all.begin() + 40, all.begin() + 40 + static_cast<long>(one.size())), one);

    platform::RealCommandRunner runner;
    auto result = runner.run({"tshark", "-r", d.spiCapture, "-T", "fields", "-e", "frame.len"});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find(std::to_string(one.size()) + "\n" + std::to_string(two.size())),
              std::string::npos)
        << result.output;
}
