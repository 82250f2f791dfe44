#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Video information of the main board's own HDMI receiver, kept by its driver's state machines.
inline constexpr size_t kRK3399InputVideoInfoSize = 168;
extern std::array<uint8_t, kRK3399InputVideoInfoSize> g_RK3399inputVideoInfo;

// One poll of the HDMI receiver driver: the first call resets the chip's state and opens its I2C
// bus; each call then advances the chip's state machines one step. The receiver's state machines
// come with the receiver driver; until then the record stays as the reset left it.
void it6805();
