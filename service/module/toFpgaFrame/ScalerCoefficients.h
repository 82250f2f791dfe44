#pragma once

#include <cstdint>

// Lanczos resampling coefficients of the output boards' scalers: `phases` rows of `taps`
// fixed-point weights with `fractionBits` fraction bits, each row summing to exactly
// 1 << fractionBits. Row p weighs the source pixels around a sample p / phases of a pixel right of
// the centre tap; tap t weighs the pixel at offset t - 1. `table` holds `phases` caller-allocated
// rows of `taps` values.
void generate_lanczos_coefficients(int32_t* const* table, int taps, int phases, int a, int fractionBits);

// The table every output board's scaler takes.
namespace scalerCoefficients {
constexpr int kTaps = 4;
constexpr int kPhases = 16;
constexpr int kLanczosA = 2;
constexpr int kFractionBits = 10;
}  // namespace scalerCoefficients
