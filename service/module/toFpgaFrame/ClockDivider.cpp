#include "module/toFpgaFrame/ClockDivider.h"

#include <cmath>
#include <limits>
#include <numeric>

#include <spdlog/spdlog.h>

#include "models/common/CDifferenceTypeFactory.h"
#include "runtime/common/Saturate.h"

const std::array<uint8_t, kSi5338RegisterCount> Reg_Store = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x70, 0x0f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x16, 0x90, 0xb0, 0xc0, 0xc0, 0xc0,
    0xc0, 0xaa, 0x01, 0x06, 0x06, 0x06, 0x95, 0x10, 0x24, 0x00, 0x00, 0x00, 0x00, 0x14, 0x3a, 0x00, 0xc4,
    0x07, 0x10, 0x80, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x6a, 0x06, 0x18, 0x04,
    0x00, 0x00, 0x29, 0x01, 0x00, 0x00, 0x10, 0x5b, 0x03, 0x64, 0x0d, 0x00, 0x00, 0xa5, 0x03, 0x00, 0x00,
    0x10, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x30, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, 0x40,
    0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0d, 0x00, 0x00, 0xf4, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14,
    0x00, 0x00, 0x02, 0xf0, 0x00, 0x00, 0x00, 0x00, 0xa8, 0x00, 0x84, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x90, 0x31, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x90, 0x31, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x90,
    0x31, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x90, 0x31,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x31, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

namespace {

constexpr uint32_t kSi5338Input = 25000000;
constexpr tagSInputClkProperty kInputSettings{2, 21, 4};
constexpr tagSOutputClkProperty kOutputSettings{7, 2, 7, 0, 1, 6};

// The feedback and output MultiSynth parameter registers.
constexpr size_t kOutputMsBase = 53;
constexpr size_t kOutputMsStride = 11;
constexpr size_t kFeedbackMsBase = 97;
// Output driver, format, trim and drive-strength registers.
constexpr size_t kRegDividerSelect = 31;
constexpr size_t kRegFormat = 35;
constexpr size_t kRegDriver = 36;
constexpr size_t kRegTrim01 = 40;
constexpr size_t kRegTrim12 = 41;
constexpr size_t kRegTrim3 = 42;
constexpr size_t kRegDriveStrength = 110;
constexpr size_t kDriveStrengthStride = 4;
// Input and loop registers.
constexpr size_t kRegInput = 28;
constexpr size_t kRegPreDivider = 29;
constexpr size_t kRegLoopGain = 48;
constexpr size_t kRegLoopRange = 49;
constexpr size_t kRegVcoGain = 50;
constexpr size_t kRegHighSpeed = 51;
constexpr uint8_t kHighSpeedBase = 7;

constexpr uint32_t kLowVcoBand = 2425000001u;
constexpr uint32_t kPfdMidLow = 8000000;
constexpr uint32_t kPfdMidHigh = 15000000;

// Si5338 high-speed output dividers: the only integer MultiSynth values below 8.
constexpr uint32_t kHighSpeedDivider4 = 4;
constexpr uint32_t kHighSpeedDivider6 = 6;

// Si5345.
constexpr uint64_t kMultiSynthNumerator = 13500000000ull;
constexpr double kFractionEpsilon = 1e-5;

uint32_t gcd32(uint32_t a, uint32_t b) {
    return std::gcd(a, b);
}

// V / f as a + b/c, b and c reduced; f 0 gives 0 + 0/1.
tagSSOutputDivider fractional(uint32_t v, uint32_t f) {
    tagSSOutputDivider d;
    if (f == 0) {
        d.c = 1;
        return d;
    }
    d.a = v / f;
    d.b = v % f;
    d.c = f;
    if (d.b == 0) {
        d.c = 1;
    } else {
        const uint32_t g = gcd32(d.b, d.c);
        d.b /= g;
        d.c /= g;
    }
    return d;
}

tagSSOutputDivider integer(uint32_t a) {
    return {a, 0, 1};
}

tagSSOutputDivider disabled() {
    return {0, 0, 1};
}

bool vcoInRange(uint64_t v) {
    return v > kVcoMin && v <= kVcoMax;
}

// The MultiSynth parameters P1, P2, P3 of a + b/c into ten registers from `base`.
void writeMultiSynth(uint8_t* r, size_t base, uint32_t a, uint32_t b, uint32_t c, bool off) {
    uint32_t p1 = 0;
    uint32_t p2 = 0;
    uint32_t p3 = 0;
    if (c != 0 && !off) {
        const float whole = static_cast<float>(static_cast<uint64_t>(a) * c + b);
        // Dividers below 4 give a negative P1, which the register cannot hold: 0.
        p1 = saturateCast<uint32_t>(whole * 128.0f / static_cast<float>(c) - 512.0f);
        p2 = static_cast<uint32_t>(128u * b) % c;
        p3 = c;
    }
    r[base] = static_cast<uint8_t>(p1);
    r[base + 1] = static_cast<uint8_t>(p1 >> 8);
    r[base + 2] = static_cast<uint8_t>(((p1 >> 16) & 0x03) | ((p2 & 0x3F) << 2));
    r[base + 3] = static_cast<uint8_t>(p2 >> 6);
    r[base + 4] = static_cast<uint8_t>(p2 >> 14);
    r[base + 5] = static_cast<uint8_t>((p2 >> 22) & 0xFF);
    r[base + 6] = static_cast<uint8_t>(p3);
    r[base + 7] = static_cast<uint8_t>(p3 >> 8);
    r[base + 8] = static_cast<uint8_t>(p3 >> 16);
    r[base + 9] = static_cast<uint8_t>(r[base + 9] | ((p3 >> 24) & 0x3F));
}

uint8_t log2Of(uint8_t p) {
    uint8_t n = 0;
    while (p > 1) {
        p >>= 1;
        ++n;
    }
    return n;
}

}  // namespace

bool CalTwoClkMult(uint32_t x, uint8_t enabled, uint32_t y, uint8_t allowFallback, tagSSCommomMult* result,
                   uint8_t* fallbackUsed) {
    if (result == nullptr || fallbackUsed == nullptr) {
        return false;
    }
    if (x == 0) {
        return true;
    }
    const tagSSCommomMult none{0, x, 0, 1, 0, 1};
    if (enabled == 0) {
        *result = none;
        return false;
    }
    const uint32_t g = gcd32(x, y);
    const uint32_t ratioX = g == 0 ? 0 : x / g;
    const uint32_t ratioY = g == 0 ? 0 : y / g;
    uint64_t l = g == 0 ? 0 : static_cast<uint64_t>(x) * y / g;
    bool fellBack = false;
    if (allowFallback == 1 && l > kMaxOutput) {
        // The exact common multiple is beyond any VCO: keep the second clock exact instead.
        fellBack = true;
        const uint64_t m1 = y == 0 ? 0 : static_cast<uint64_t>(kVcoPreferred / y) * y;
        const uint64_t m2 = y == 0 ? 0 : static_cast<uint64_t>(kVcoMax / y) * y;
        if (m1 > kVcoMin) {
            l = m1;
        } else if (m2 > kVcoMin) {
            l = m2;
        }
    }
    if (l == 0 || l > kVcoMax) {
        *result = none;
        return false;
    }
    const uint64_t v = l;
    const uint64_t k1 = kVcoPreferred / v;
    const uint64_t k2 = kVcoMax / v;
    uint64_t vco = 0;
    uint64_t count = 0;
    auto inRange = [](uint64_t f) { return f >= kVcoMin + 1ull && f <= kVcoMax; };
    if ((k1 % 2) == 1 && inRange((k1 + 1) * v)) {
        vco = (k1 + 1) * v;
        count = k1 + 1;
    } else if ((k2 % 2) == 1 && inRange((k2 + 1) * v)) {
        vco = (k2 + 1) * v;
        count = k2 + 1;
    } else if (inRange(k1 * v)) {
        vco = k1 * v;
        count = k1;
    } else if (k2 * v > kVcoMin) {
        vco = k2 * v;
        count = k2;
    } else {
        *result = none;
        return false;
    }
    *result = {1,      static_cast<uint32_t>(v),    static_cast<uint32_t>(vco), ratioX,
               ratioY, static_cast<uint32_t>(count)};
    if (fellBack) {
        *fallbackUsed = 1;
    }
    return true;
}

bool HighSpeedClkCalDivider(uint32_t vco, uint8_t highSpeedIndex, uint32_t highSpeedDivider, uint32_t pfd,
                            const tagSSOutputClk* outputs, uint8_t count, tagSSOutputDivider* feedback,
                            tagSSOutputDivider* dividers) {
    if (outputs == nullptr || feedback == nullptr || dividers == nullptr) {
        return false;
    }
    for (uint8_t i = 0; i < count && i < kSi5338OutputCount; ++i) {
        const tagSSOutputClkItem& o = outputs->out[i];
        if (i == highSpeedIndex) {
            dividers[i] = integer(highSpeedDivider);
        } else if (o.enabled != 0) {
            dividers[i] = fractional(vco, o.frequency);
        } else {
            dividers[i] = disabled();
        }
    }
    *feedback = fractional(vco, pfd);
    return true;
}

bool CalAllClkDivider(uint32_t pfd, const tagSSOutputClk* outputs, uint32_t* vco,
                      tagSSOutputDivider* feedback, tagSSOutputDivider* dividers) {
    if (outputs == nullptr || vco == nullptr || feedback == nullptr || dividers == nullptr) {
        return false;
    }
    const auto& out = outputs->out;
    std::array<tagSSCommomMult, kSi5338OutputCount> a{};
    int first = -1;
    size_t enabledCount = 0;
    for (size_t i = 0; i < kSi5338OutputCount; ++i) {
        if (out[i].enabled != 0) {
            enabledCount++;
            if (first < 0) {
                first = static_cast<int>(i);
            }
        }
    }
    uint8_t fallback = 0;
    std::vector<size_t> orderA;
    std::vector<size_t> orderB;
    std::array<tagSSCommomMult, kSi5338OutputCount> b{};
    if (first >= 0) {
        const size_t d = static_cast<size_t>(first);
        CalTwoClkMult(pfd, 1, out[d].frequency, 1, &a[d], &fallback);
        b = a;
        orderA.push_back(d);
        uint8_t unused = 0;
        for (size_t j = d + 1; j < kSi5338OutputCount; ++j) {
            CalTwoClkMult(a[j - 1].commonMultiple, out[j].enabled, out[j].frequency, 0, &a[j], &unused);
            orderA.push_back(j);
        }
        auto validCount = [](const std::array<tagSSCommomMult, kSi5338OutputCount>& set) {
            size_t n = 0;
            for (const auto& m : set) {
                n += m.valid;
            }
            return n;
        };
        orderB.push_back(d);
        if (validCount(a) + 1 < enabledCount) {
            // Pairing from the far end can keep more outputs exact than the forward order.
            size_t prev = d;
            for (size_t j = kSi5338OutputCount - 1; j > d; --j) {
                CalTwoClkMult(b[prev].commonMultiple, out[j].enabled, out[j].frequency, 0, &b[j], &unused);
                orderB.push_back(j);
                prev = j;
            }
        }
        if (validCount(b) > validCount(a)) {
            a = b;
            orderA = orderB;
        }
    }
    uint32_t chosenVco = 0;
    for (size_t idx : orderA) {
        if (a[idx].valid != 0) {
            chosenVco = a[idx].vco;
        }
    }
    for (size_t i = 0; i < kSi5338OutputCount; ++i) {
        if (out[i].enabled == 0) {
            dividers[i] = disabled();
        } else if (a[i].valid != 0 && out[i].frequency != 0) {
            dividers[i] = integer(chosenVco / out[i].frequency);
        } else {
            dividers[i] = fractional(chosenVco, out[i].frequency);
        }
    }
    *feedback = fallback != 0 ? fractional(chosenVco, pfd) : integer(pfd == 0 ? 0 : chosenVco / pfd);
    *vco = chosenVco;
    return true;
}

bool CalInputAndOutputDivider(uint32_t input, const tagSSOutputClk* outputs, tagSSMiddleClkAndDivider* middle,
                              tagSSOutputDivider* feedback, tagSSOutputDivider* dividers) {
    if (outputs == nullptr || middle == nullptr || feedback == nullptr || dividers == nullptr) {
        return false;
    }
    uint32_t p = 1;
    if (input > kMaxPfdInput) {
        const uint32_t q = input / kMaxPfdInput;
        if (q >= 2) {
            while (p < q) {
                p <<= 1;
            }
        }
    }
    if (p > kMaxPreDivider) {
        return false;
    }
    while (input % p != 0) {
        p <<= 1;
        if (p > kMaxPreDivider) {
            return false;
        }
    }
    middle->preDivider = static_cast<uint8_t>(p);
    middle->pfd = input / p;

    bool highSpeed = false;
    bool failed = false;
    uint32_t vco = 0;
    uint8_t index = 0;
    uint32_t code = 0;
    for (uint8_t i = 0; i < kSi5338OutputCount; ++i) {
        const tagSSOutputClkItem& o = outputs->out[i];
        if (o.enabled == 0) {
            continue;
        }
        if (o.frequency > kMaxOutput) {
            return false;
        }
        if (o.frequency < kMinHighSpeedOutput) {
            continue;
        }
        const float f = static_cast<float>(o.frequency);
        const float four = 4.0f * f;
        const float six = 6.0f * f;
        if (four > static_cast<float>(kVcoMax)) {
            failed = true;
            continue;
        }
        if (four > static_cast<float>(kVcoMin)) {
            vco = 4 * o.frequency;
            code = kHighSpeedDivider4;
        } else if (six > static_cast<float>(kVcoMin) && six <= static_cast<float>(kVcoMax)) {
            // The divider after the VCO is 6, so the VCO must be 6f for the output to be f.
            vco = 6 * o.frequency;
            code = kHighSpeedDivider6;
        } else {
            // Neither high-speed divider reaches the VCO range: no setting makes this clock.
            failed = true;
            continue;
        }
        highSpeed = true;
        index = i;
    }
    if (failed) {
        return false;
    }
    if (highSpeed) {
        middle->vco = vco;
        HighSpeedClkCalDivider(vco, index, code, middle->pfd, outputs, kSi5338OutputCount, feedback,
                               dividers);
    } else {
        CalAllClkDivider(middle->pfd, outputs, &vco, feedback, dividers);
        middle->vco = vco;
    }
    // A VCO outside its range (none found: 0) would program a loop that cannot lock.
    return vcoInRange(middle->vco);
}

void SaveDividerToBuff(bool isOutput, uint8_t /*byte*/, uint8_t outputIndex, uint32_t a, uint32_t b,
                       uint32_t c, const tagSOutputClkProperty* property, uint8_t* registers) {
    if (property == nullptr || registers == nullptr) {
        return;
    }
    if (!isOutput) {
        writeMultiSynth(registers, kFeedbackMsBase, a, b, c, false);
        return;
    }
    if (outputIndex >= kSi5338OutputCount) {
        return;
    }
    const bool off = (property->offBits & 0x03) != 0;
    writeMultiSynth(registers, kOutputMsBase + kOutputMsStride * outputIndex, a, b, c, off);
    registers[kRegDividerSelect + outputIndex] &= static_cast<uint8_t>(~0x1C);
    const uint8_t bit = static_cast<uint8_t>(1u << (4 + outputIndex));
    const bool highSpeedDivider = b == 0 && (a == kHighSpeedDivider4 || a == kHighSpeedDivider6);
    if (highSpeedDivider) {
        registers[kRegHighSpeed] |= bit;
    } else {
        registers[kRegHighSpeed] &= static_cast<uint8_t>(~bit);
    }
}

void SaveOutputDividerToBuff(const tagSSOutputDivider* feedback, const tagSSOutputDivider* outputs,
                             const tagSOutputClkProperty* properties, uint8_t* registers) {
    if (feedback == nullptr || outputs == nullptr || properties == nullptr || registers == nullptr) {
        return;
    }
    for (uint8_t i = 0; i < kSi5338OutputCount; ++i) {
        SaveDividerToBuff(true, 0, i, outputs[i].a, outputs[i].b, outputs[i].c, &properties[i], registers);
    }
    SaveDividerToBuff(false, 0, 0, feedback->a, feedback->b, feedback->c, &properties[0], registers);
}

void ConfigOutputClk(uint8_t /*flag*/, const tagSInputClkProperty* input, const tagSOutputClkProperty* o,
                     uint8_t* r) {
    if (input == nullptr || o == nullptr || r == nullptr) {
        return;
    }
    for (size_t n = 0; n < kSi5338OutputCount; ++n) {
        const bool off = (o[n].offBits & 0x03) != 0;
        r[kRegDriver + n] =
            static_cast<uint8_t>((r[kRegDriver + n] & 0xF8) | (off ? 0 : (o[n].driver & 0x07)));
    }
    r[kRegFormat] =
        static_cast<uint8_t>(o[0].format | o[1].format << 2 | o[2].format << 4 | o[3].format << 6);
    r[kRegTrim01] = static_cast<uint8_t>(o[0].trim | o[1].trim << 5);
    r[kRegTrim12] = static_cast<uint8_t>((r[kRegTrim12] & 0x80) | o[2].trim << 2 | o[1].trim >> 3);
    r[kRegTrim3] = static_cast<uint8_t>(o[3].trim | 0x20);
    for (size_t n = 0; n < kSi5338OutputCount; ++n) {
        uint8_t& ds = r[kRegDriveStrength + kDriveStrengthStride * n];
        ds = static_cast<uint8_t>((ds & 0x3F) | (o[n].driveStrength & 0x03) << 6);
        uint8_t& sel = r[kRegDividerSelect + n];
        const bool off = (o[n].offBits & 0x03) != 0;
        const uint8_t select = off ? 0x07 : static_cast<uint8_t>(o[n].dividerSelect & 0x07);
        sel = static_cast<uint8_t>((sel & 0x1F) | select << 5);
        sel = static_cast<uint8_t>((sel & 0xFC) | (o[n].offBits & 0x03));
    }
}

void SaveInputDividerAndClkParamToBuff(const tagSInputClkProperty* input,
                                       const tagSOutputClkProperty* outputs,
                                       const tagSSMiddleClkAndDivider* middle,
                                       const tagSSOutputDivider* /*feedback*/, uint8_t* r) {
    if (input == nullptr || outputs == nullptr || middle == nullptr || r == nullptr) {
        return;
    }
    ConfigOutputClk(0, input, outputs, r);
    const uint32_t vco = middle->vco;
    const uint32_t pfd = middle->pfd;
    r[kRegInput] = static_cast<uint8_t>(input->first | (r[kRegInput] & 0x20) | (input->second & 0x07) << 2);
    r[kRegPreDivider] =
        static_cast<uint8_t>(log2Of(middle->preDivider) | (input->second & 0x18) | input->third << 5);
    const bool lowBand = vco < kLowVcoBand;
    const bool midPfd = pfd >= kPfdMidLow && pfd < kPfdMidHigh;
    r[kRegLoopRange] =
        static_cast<uint8_t>((lowBand ? 1 : 0) << 4 | (midPfd ? 1 : 0) << 2 | (midPfd ? 1 : 0));
    const uint32_t vcoMhz = vco / 1000000;
    const double x = vcoMhz == 0 ? 0.0 : std::pow(2500.0 / vcoMhz, 3);
    const double k = pfd >= kPfdMidHigh ? 925.0 : (midPfd ? 325.0 : 0.0);
    const double q = lowBand ? 2132.0 : 1599.0;
    const double ratio = pfd == 0 ? 0.0 : static_cast<double>(vco) / pfd;
    const uint32_t gain = saturateCast<uint32_t>(x * ratio * (k / q) + 0.5);
    r[kRegLoopGain] = static_cast<uint8_t>((r[kRegLoopGain] & 0x80) | (gain & 0xFF));
    const int vcoGain =
        saturateCast<int>(static_cast<double>(vco) * -6.67 / 1000000.0 / 1000.0 + 20.67 + 0.5);
    r[kRegVcoGain] = static_cast<uint8_t>(vcoGain | 0xC0);
    r[kRegHighSpeed] = kHighSpeedBase;
}

void CalOutputDividerAndSave(uint8_t* registers, uint8_t /*byte*/, const tagSClockProperty* clocks) {
    if (registers == nullptr || clocks == nullptr) {
        return;
    }
    std::copy(Reg_Store.begin(), Reg_Store.end(), registers);
    tagSSMiddleClkAndDivider middle;
    tagSSOutputDivider feedback;
    std::array<tagSSOutputDivider, kSi5338OutputCount> dividers{};
    if (!CalInputAndOutputDivider(clocks->input, &clocks->outputs, &middle, &feedback, dividers.data())) {
        spdlog::error("CalOutputDividerAndSave: no divider setting for these clocks, default registers kept");
        return;
    }
    SaveInputDividerAndClkParamToBuff(&clocks->inputProperty, clocks->outputProperty.data(), &middle,
                                      &feedback, registers);
    SaveOutputDividerToBuff(&feedback, dividers.data(), clocks->outputProperty.data(), registers);
}

void GetSi5338Register_trellan(uint8_t* registers, uint8_t chipIdx, const tagSSOutputClk* outputs) {
    if (registers == nullptr || outputs == nullptr) {
        return;
    }
    tagSClockProperty clocks;
    clocks.input = kSi5338Input;
    clocks.inputProperty = kInputSettings;
    clocks.outputs = *outputs;
    clocks.outputProperty.fill(kOutputSettings);
    spdlog::info("{}, chipIdx={}, inClk={}, outClk_0={}, outClk_1={}, outClk_2={}, outClk_3={}",
                 "GetSi5338Register_trellan", chipIdx, clocks.input, outputs->out[0].frequency,
                 outputs->out[1].frequency, outputs->out[2].frequency, outputs->out[3].frequency);
    CalOutputDividerAndSave(registers, 0, &clocks);
}

void GetSi5338Register_5345_trellan_temp(tagSSOutputClkMultiSynth* multiSynths, tagSSOutputClk5345* outputs,
                                         tagSSInputClkInfo input, uint8_t deviceModel) {
    if (multiSynths != nullptr && (input.kind == 0 || input.kind == 1)) {
        calOutputClksAndMultiSynths_Temp(outputs, multiSynths, deviceModel);
    }
}

void calOutputClksAndMultiSynths_Temp(tagSSOutputClk5345* outputs, tagSSOutputClkMultiSynth* multiSynths,
                                      uint8_t deviceModel) {
    if (outputs == nullptr || multiSynths == nullptr) {
        return;
    }
    constexpr uint32_t kAssignedFormat = 2;
    constexpr int kUnassigned = -1;
    // Output -> MultiSynth, and the output that sets each MultiSynth's frequency.
    std::array<int, kSi5345OutputCount> assign{};
    std::vector<int> defining;
    if (deviceModel == EDeviceID_Varduna) {
        assign = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
        defining = {0, 2, 4, 6, 8};
    } else if (deviceModel == EDeviceID_Sorrine) {
        assign.fill(kUnassigned);
        assign[0] = 0;
        assign[1] = 1;
        defining = {0, 1};
    } else {
        assign = {0, 0, 1, 2, 1, 3, 4, 2, 3, 4};
        defining = {0, 2, 3, 5, 6};
    }
    for (size_t o = 0; o < kSi5345OutputCount; ++o) {
        if (assign[o] != kUnassigned) {
            outputs[o].multiSynth = static_cast<uint8_t>(assign[o]);
            outputs[o].format = kAssignedFormat;
        }
    }
    for (size_t i = 0; i < kSi5345MultiSynthCount; ++i) {
        multiSynths[i].numerator = kMultiSynthNumerator;
    }
    constexpr double kFitsIn32 = 4294967296.0;
    for (size_t i = 0; i < defining.size(); ++i) {
        const tagSSOutputClk5345& o = outputs[defining[i]];
        tagSSOutputClkMultiSynth& ms = multiSynths[i];
        double d = 2.0 * o.frequency;
        ms.enabled = o.enabled;
        auto hasFraction = [](double v) { return std::fabs(v - std::trunc(v)) > kFractionEpsilon; };
        if (hasFraction(d)) {
            spdlog::debug("calOutputClksAndMultiSynths_Temp: d={}", d);
            // Scaled by ten until whole (the numerator alike), never beyond the numerator's range.
            while (hasFraction(d) && ms.numerator <= std::numeric_limits<uint64_t>::max() / 10) {
                ms.numerator *= 10;
                d *= 10;
            }
            spdlog::debug("calOutputClksAndMultiSynths_Temp: d={}", d);
        }
        // The denominator register has 32 bits: halve both (the denominator rounding up).
        while (std::trunc(d) >= kFitsIn32) {
            d = std::ceil(d / 2);
            ms.numerator /= 2;
        }
        ms.twiceFrequency = saturateCast<uint64_t>(d);
        ms.denominator = saturateCast<uint32_t>(d);
    }
}

void getFraction(double /*unused*/, uint64_t& numerator, uint64_t& denominator) {
    const uint64_t g = std::gcd(numerator, denominator);
    if (g != 0) {
        numerator /= g;
        denominator /= g;
    }
}

void normalizeFraction(uint64_t& numerator, uint64_t& denominator) {
    constexpr uint64_t kBit31 = 0x80000000ull;
    if (static_cast<int32_t>(static_cast<uint32_t>(denominator)) < 1) {
        return;
    }
    do {
        numerator <<= 1;
        denominator <<= 1;
    } while ((denominator & kBit31) == 0);
}
