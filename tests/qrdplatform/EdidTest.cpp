#include <gtest/gtest.h>

#include <numeric>

#include "OutsideReader.h"
#include "platform/EDIDRaw.h"

namespace {
std::vector<uint8_t> block(const CEDIDRaw& e) {
    return std::vector<uint8_t>(e.data(), e.data() + CEDIDRaw::kBlockSize);
}
unsigned sum(const std::vector<uint8_t>& b) {
    return std::accumulate(b.begin(), b.end(), 0u) & 0xFF;
}
}  // namespace

TEST(EdidBuilder, FullHdBlockPassesEdidDecode) {
    CEDIDRaw edid;
    edid.ChangeWH(1920, 1080, 60.0f, false);
    const auto b = block(edid);
    const std::vector<uint8_t> descriptor1 = {0x29, 0x36, 0x80, 0xA0, 0x70, 0x38, 0x1F, 0x40, 0x30,
                                              0x20, 0x35, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 72), descriptor1);
    EXPECT_EQ(sum(b), 0u);

    OutsideReader reader;
    // The manufacturer field is fixed by the device (an unnamed maker), so only the parse is asked
    // for, not the conformity verdict on that field.
    const auto result = reader.run({"edid-decode", reader.file("edid.bin", b)});
    ASSERT_TRUE(result.started);
    const std::string& out = result.output;
    EXPECT_EQ(result.exitCode, 0) << out;
    EXPECT_NE(out.find("EDID Structure Version & Revision: 1.3"), std::string::npos) << out;
    EXPECT_NE(out.find("Checksum: 0x"), std::string::npos) << out;
    EXPECT_EQ(out.find("should be"), std::string::npos) << "checksum accepted: " << out;
    EXPECT_NE(out.find("1920x1080"), std::string::npos) << out;
    EXPECT_NE(out.find("138.650000 MHz"), std::string::npos) << out;
    EXPECT_NE(out.find("Display Product Name: 'LED 1920X1080'"), std::string::npos) << out;
    EXPECT_NE(out.find("23-120 Hz V"), std::string::npos) << out;
    EXPECT_NE(out.find("30-153 kHz H"), std::string::npos) << out;
    EXPECT_NE(out.find("max dotclock 170 MHz"), std::string::npos) << out;
}

TEST(EdidBuilder, CvtReducedBlankingAndNames) {
    tagSBlankTiming t;
    CEDIDRaw::CalCVTtiming(1920, 1080, 60.0f, false, true, false, &t);
    EXPECT_EQ(t.hBlank, 160);
    EXPECT_EQ(t.hFrontPorch, 48);
    EXPECT_EQ(t.hSync, 32);
    EXPECT_EQ(t.vBlank, 31);
    EXPECT_EQ(t.vFrontPorch, 3);
    EXPECT_EQ(t.vSync, 5);

    CEDIDRaw small;
    small.ChangeWH(1280, 720, 60.0f, true);
    const auto b = block(small);
    EXPECT_EQ(b[60], 21) << "vertical blanking";
    EXPECT_EQ(b[54] | (b[55] << 8), 6402);
    EXPECT_EQ(b[126], 1);
    EXPECT_EQ(sum(b), 0u);

    CEDIDRaw fixed;
    fixed.SetScType(CEDIDRaw::kFixedNameType);
    fixed.ChangeWH(1920, 1080, 60.0f, false);
    const auto f = block(fixed);
    EXPECT_EQ(std::string(f.begin() + 95, f.begin() + 106), "KP-47RW-J-T");
    EXPECT_EQ(f[106], 0x0A);
    EXPECT_EQ(f[107], 0x20);
}

TEST(EdidBuilder, ResolutionChecksUseDmtForCommonModes) {
    EXPECT_TRUE(CEDIDRaw::IsReslutionOk(1920, 1080, 60.0f));
    EXPECT_FALSE(CEDIDRaw::IsReslutionOk(3840, 2160, 60.0f));
    EXPECT_FLOAT_EQ(CEDIDRaw::CalReslutionPixelFreq(1920, 1080, 60.0f, false), 148500000.0f);
    int id = 77;
    CEDIDRaw::MatchTimingID(800, 600, 50, &id);
    EXPECT_EQ(id, 77);
    CEDIDRaw::MatchTimingID(800, 600, 120, &id);
    EXPECT_EQ(id, 12);
}
