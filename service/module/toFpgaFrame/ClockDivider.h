#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Settings of the two clock-synthesiser families behind the FPGA. Si5338: from a 25 MHz input
// and up to four output clocks, a VCO, the input pre-divider, the feedback MultiSynth and the four
// output MultiSynths, packed into its 350-byte register image. Si5345: the fractional MultiSynth
// of each output pair and the feedback fraction. Pure computations on the caller's records.

constexpr size_t kSi5338OutputCount = 4;
constexpr size_t kSi5338RegisterCount = 350;
constexpr size_t kSi5345OutputCount = 10;
constexpr size_t kSi5345MultiSynthCount = 5;

// The Si5338's VCO range and the limits of its outputs (Hz).
constexpr uint32_t kVcoMin = 2200000000u;  // exclusive
constexpr uint32_t kVcoMax = 2840000000u;  // inclusive
constexpr uint32_t kVcoPreferred = 2500000000u;
constexpr uint32_t kMaxOutput = 710000000u;
constexpr uint32_t kMinHighSpeedOutput = 366667001u;
constexpr uint32_t kMaxPfdInput = 40000000u;
constexpr uint8_t kMaxPreDivider = 32;

struct tagSSOutputClkItem {
    uint8_t enabled = 0;
    uint32_t frequency = 0;
};
struct tagSSOutputClk {
    std::array<tagSSOutputClkItem, kSi5338OutputCount> out{};
};

struct tagSSCommomMult {
    uint8_t valid = 0;
    uint32_t commonMultiple = 0;
    uint32_t vco = 0;
    uint32_t ratioFirst = 0;
    uint32_t ratioSecond = 0;
    uint32_t multipleCount = 0;
};

// a + b/c.
struct tagSSOutputDivider {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
};

struct tagSSMiddleClkAndDivider {
    uint8_t flag = 0;
    uint8_t preDivider = 0;  // P
    uint32_t pfd = 0;        // input / P
    uint32_t vco = 0;
};

struct tagSInputClkProperty {
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t third = 0;
};

struct tagSOutputClkProperty {
    uint32_t driver = 0;
    uint32_t format = 0;
    uint32_t trim = 0;
    uint8_t offBits = 0;  // bits 0-1: output switched off
    uint32_t driveStrength = 0;
    uint32_t dividerSelect = 0;
};

struct tagSClockProperty {
    uint32_t input = 0;
    tagSInputClkProperty inputProperty;
    tagSSOutputClk outputs;
    std::array<tagSOutputClkProperty, kSi5338OutputCount> outputProperty{};
};

struct tagSSOutputClk5345 {
    uint32_t enabled = 0;
    double frequency = 0;  // Hz
    uint8_t multiSynth = 0;
    uint32_t format = 0;
};

struct tagSSOutputClkMultiSynth {
    uint32_t enabled = 0;
    uint64_t twiceFrequency = 0;
    uint64_t numerator = 0;
    uint32_t denominator = 0;
};

struct tagSSInputClkInfo {
    uint8_t kind = 0;
    uint64_t lineRate = 0;
};

// The Si5338's default register image; every computation starts from a copy of it.
extern const std::array<uint8_t, kSi5338RegisterCount> Reg_Store;

// ---- Si5338 ----
void GetSi5338Register_trellan(uint8_t* registers, uint8_t chipIdx, const tagSSOutputClk* outputs);
void CalOutputDividerAndSave(uint8_t* registers, uint8_t byte, const tagSClockProperty* clocks);
bool CalInputAndOutputDivider(uint32_t input, const tagSSOutputClk* outputs, tagSSMiddleClkAndDivider* middle,
                              tagSSOutputDivider* feedback, tagSSOutputDivider* dividers);
bool CalAllClkDivider(uint32_t pfd, const tagSSOutputClk* outputs, uint32_t* vco,
                      tagSSOutputDivider* feedback, tagSSOutputDivider* dividers);
bool HighSpeedClkCalDivider(uint32_t vco, uint8_t highSpeedIndex, uint32_t highSpeedDivider, uint32_t pfd,
                            const tagSSOutputClk* outputs, uint8_t count, tagSSOutputDivider* feedback,
                            tagSSOutputDivider* dividers);
bool CalTwoClkMult(uint32_t first, uint8_t enabled, uint32_t second, uint8_t allowFallback,
                   tagSSCommomMult* result, uint8_t* fallbackUsed);

void SaveInputDividerAndClkParamToBuff(const tagSInputClkProperty* input,
                                       const tagSOutputClkProperty* outputs,
                                       const tagSSMiddleClkAndDivider* middle,
                                       const tagSSOutputDivider* feedback, uint8_t* registers);
void ConfigOutputClk(uint8_t flag, const tagSInputClkProperty* input, const tagSOutputClkProperty* outputs,
                     uint8_t* registers);
void SaveOutputDividerToBuff(const tagSSOutputDivider* feedback, const tagSSOutputDivider* outputs,
                             const tagSOutputClkProperty* properties, uint8_t* registers);
void SaveDividerToBuff(bool isOutput, uint8_t byte, uint8_t outputIndex, uint32_t a, uint32_t b, uint32_t c,
                       const tagSOutputClkProperty* property, uint8_t* registers);

// ---- Si5345 ----
void GetSi5338Register_5345_trellan_temp(tagSSOutputClkMultiSynth* multiSynths, tagSSOutputClk5345* outputs,
                                         tagSSInputClkInfo input, uint8_t deviceModel);
void calOutputClksAndMultiSynths_Temp(tagSSOutputClk5345* outputs, tagSSOutputClkMultiSynth* multiSynths,
                                      uint8_t deviceModel);
// Reduces numerator / denominator by their greatest common divisor.
void getFraction(double unused, uint64_t& numerator, uint64_t& denominator);
// Scales both up by a power of two until bit 31 of the denominator is set.
void normalizeFraction(uint64_t& numerator, uint64_t& denominator);
