#include <gtest/gtest.h>

#include <array>

#include "models/common/CDifferenceTypeFactory.h"
#include "module/toFpgaFrame/ClockDivider.h"

namespace {

tagSSOutputClk clocks(std::initializer_list<uint32_t> freqs) {
    tagSSOutputClk c;
    size_t i = 0;
    for (uint32_t f : freqs) {
        c.out[i].enabled = f != 0 ? 1 : 0;
        c.out[i].frequency = f;
        ++i;
    }
    return c;
}

void expectDivider(const tagSSOutputDivider& d, uint32_t a, uint32_t b, uint32_t c) {
    EXPECT_EQ(d.a, a);
    EXPECT_EQ(d.b, b);
    EXPECT_EQ(d.c, c);
}

}  // namespace

TEST(ClockDivider, PairingTwoClocksUnderOneVco) {
    tagSSCommomMult r;
    uint8_t fallback = 0;
    ASSERT_TRUE(CalTwoClkMult(25000000, 1, 148500000, 1, &r, &fallback));
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.vco, 2376000000u);
    EXPECT_EQ(r.commonMultiple, 2376000000u);
    EXPECT_EQ(r.multipleCount, 1u);
    EXPECT_EQ(r.ratioFirst, 50u);
    EXPECT_EQ(r.ratioSecond, 297u);
    EXPECT_EQ(fallback, 1);

    fallback = 0;
    EXPECT_FALSE(CalTwoClkMult(25000000, 0, 148500000, 1, &r, &fallback));
    EXPECT_EQ(r.valid, 0);
    EXPECT_EQ(r.commonMultiple, 25000000u);
    EXPECT_EQ(r.ratioFirst, 1u);
    EXPECT_EQ(r.ratioSecond, 0u);
    EXPECT_EQ(r.multipleCount, 1u);

    // 25 MHz and 100 MHz: common multiple 100 MHz; 2.5 GHz / 100 MHz = 25 is odd, 26 x 100 MHz in range.
    fallback = 0;
    ASSERT_TRUE(CalTwoClkMult(25000000, 1, 100000000, 0, &r, &fallback));
    EXPECT_EQ(r.vco, 2600000000u);
    EXPECT_EQ(r.multipleCount, 26u);
    EXPECT_EQ(fallback, 0);
    EXPECT_FALSE(CalTwoClkMult(25000000, 1, 0, 0, &r, &fallback));
    EXPECT_FALSE(CalTwoClkMult(1, 1, 2, 0, nullptr, &fallback));
}

TEST(ClockDivider, PreDividerAndHighSpeedOutputs) {
    struct Case {
        uint32_t input;
        uint8_t p;
        uint32_t pfd;
    };
    for (const Case& c : {Case{100000000, 2, 50000000}, Case{120000000, 4, 30000000},
                          Case{44000000, 1, 44000000}, Case{25000000, 1, 25000000}}) {
        tagSSMiddleClkAndDivider middle;
        tagSSOutputDivider fb;
        std::array<tagSSOutputDivider, 4> d{};
        auto out = clocks({148500000});
        EXPECT_TRUE(CalInputAndOutputDivider(c.input, &out, &middle, &fb, d.data()));
        EXPECT_EQ(middle.preDivider, c.p) << c.input;
        EXPECT_EQ(middle.pfd, c.pfd) << c.input;
    }
    tagSSMiddleClkAndDivider middle;
    tagSSOutputDivider fb;
    std::array<tagSSOutputDivider, 4> d{};
    auto out = clocks({148500000, 594000000});
    ASSERT_TRUE(CalInputAndOutputDivider(25000000, &out, &middle, &fb, d.data()));
    EXPECT_EQ(middle.vco, 2376000000u);
    expectDivider(d[1], 4, 0, 1);
    expectDivider(d[0], 16, 0, 1);
    expectDivider(fb, 95, 1, 25);
    out = clocks({800000000});
    EXPECT_FALSE(CalInputAndOutputDivider(25000000, &out, &middle, &fb, d.data()));
}

TEST(ClockDivider, DividerSixRunsTheVcoAtSixTimesTheOutput) {
    tagSSMiddleClkAndDivider middle;
    tagSSOutputDivider fb;
    std::array<tagSSOutputDivider, 4> d{};
    // 400 MHz: 4f is below the VCO range; 6f = 2.4 GHz and the divider 6 give the clock exactly.
    auto out = clocks({400000000, 100000000});
    ASSERT_TRUE(CalInputAndOutputDivider(25000000, &out, &middle, &fb, d.data()));
    EXPECT_EQ(middle.vco, 2400000000u);
    expectDivider(d[0], 6, 0, 1);
    expectDivider(d[1], 24, 0, 1);
    expectDivider(fb, 96, 0, 1);
    // 500 MHz: neither 4f nor 6f lies in the VCO range, so no setting is computed.
    out = clocks({500000000});
    EXPECT_FALSE(CalInputAndOutputDivider(25000000, &out, &middle, &fb, d.data()));
    // No enabled output leaves no VCO: refused rather than programming a VCO of 0.
    out = clocks({});
    EXPECT_FALSE(CalInputAndOutputDivider(25000000, &out, &middle, &fb, d.data()));
}

TEST(ClockDivider, Si5338RegisterImage) {
    std::array<uint8_t, kSi5338RegisterCount> regs{};
    auto out = clocks({148500000});
    GetSi5338Register_trellan(regs.data(), 0, &out);
    // Output 0: 2376 MHz / 16 -> P1 = 16 * 128 - 512 = 1536, P2 0, P3 1.
    EXPECT_EQ(std::vector<uint8_t>(regs.begin() + 53, regs.begin() + 62),
              (std::vector<uint8_t>{0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
    // Feedback 95 + 1/25: P1 = 2376 * 128 / 25 - 512 = 11653, P2 = 128 mod 25 = 3, P3 = 25.
    EXPECT_EQ(std::vector<uint8_t>(regs.begin() + 97, regs.begin() + 106),
              (std::vector<uint8_t>{0x85, 0x2D, 0x0C, 0x00, 0x00, 0x00, 25, 0x00, 0x00}));
    EXPECT_EQ(regs[28], 0x16);
    EXPECT_EQ(regs[29], 0x90);  // P = 1, input settings 21 and 4
    EXPECT_EQ(regs[49], 0x10);  // low VCO band, PFD above 15 MHz
    EXPECT_EQ(regs[50], 0xC5);  // 20.67 - 6.67 x 2.376 rounded
    EXPECT_EQ(regs[48], (Reg_Store[48] & 0x80) | 48);
    EXPECT_EQ(regs[51], 7);
    EXPECT_EQ(regs[35], 0xAA);  // format 2 on every output
    EXPECT_EQ(regs[42], 0x27);

    // A high-speed output sets its bit in register 51.
    out = clocks({594000000});
    GetSi5338Register_trellan(regs.data(), 0, &out);
    EXPECT_EQ(regs[51], 7 | 0x10);

    // Clocks no setting can make leave the default image.
    out = clocks({500000000});
    GetSi5338Register_trellan(regs.data(), 0, &out);
    EXPECT_EQ(regs, Reg_Store);
}

TEST(ClockDivider, Si5345MultiSynthsAndFeedbackFractions) {
    std::array<tagSSOutputClk5345, kSi5345OutputCount> outs{};
    std::array<tagSSOutputClkMultiSynth, kSi5345MultiSynthCount> ms{};
    outs[0] = {1, 37125000.25, 0, 0};
    outs[2] = {1, 148500000.0, 0, 0};
    GetSi5338Register_5345_trellan_temp(ms.data(), outs.data(), {0, 33750}, EDeviceID_Varduna);
    EXPECT_EQ(ms[0].numerator, 135000000000ull);
    EXPECT_EQ(ms[0].denominator, 742500005u);
    EXPECT_EQ(ms[0].enabled, 1u);
    EXPECT_EQ(ms[1].numerator, 13500000000ull);
    EXPECT_EQ(ms[1].denominator, 297000000u);
    EXPECT_EQ(ms[4].numerator, 13500000000ull);
    EXPECT_EQ(ms[4].enabled, 0u);
    EXPECT_EQ(outs[3].multiSynth, 1);
    EXPECT_EQ(outs[3].format, 2u);

    // Other models pair outputs differently; defining output 3 sets MultiSynth 2.
    ms = {};
    outs = {};
    outs[3] = {1, 1.0e9, 0, 0};
    GetSi5338Register_5345_trellan_temp(ms.data(), outs.data(), {1, 0}, EDeviceID_Tolvane);
    EXPECT_EQ(ms[2].denominator, 2000000000u);
    EXPECT_EQ(outs[7].multiSynth, 2);
    // Twice a frequency past 32 bits: both halved, the denominator rounding up.
    outs[3].frequency = 2.5e9;
    GetSi5338Register_5345_trellan_temp(ms.data(), outs.data(), {1, 0}, EDeviceID_Tolvane);
    EXPECT_EQ(ms[2].denominator, 2500000000u);
    EXPECT_EQ(ms[2].numerator, 6750000000ull);
    // An input kind other than 0 or 1 computes nothing.
    ms = {};
    GetSi5338Register_5345_trellan_temp(ms.data(), outs.data(), {2, 0}, EDeviceID_Tolvane);
    EXPECT_EQ(ms[0].numerator, 0u);

    uint64_t num = 270000000000ull;
    uint64_t den = 66375;
    getFraction(0, num, den);
    EXPECT_EQ(num, 240000000u);
    EXPECT_EQ(den, 59u);
    normalizeFraction(num, den);
    EXPECT_EQ(num, 16106127360000000ull);
    EXPECT_EQ(den, 3959422976ull);
    uint64_t n2 = 5;
    uint64_t d2 = 0x80000000ull;
    normalizeFraction(n2, d2);  // bit 31 already set: unchanged
    EXPECT_EQ(n2, 5u);
}
