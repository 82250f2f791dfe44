#pragma once

#include <cstddef>
#include <cstdint>

// Byte layout of the host command header shared with the host software.
namespace hostframe {

constexpr size_t kHeaderSize = 16;
constexpr size_t kBitmapSize = 32;
constexpr size_t kHeaderWithBitmapSize = kHeaderSize + kBitmapSize;
constexpr size_t kSplitHeaderSize = 32;
constexpr size_t kMaxFrameSize = 65535;

constexpr size_t kOffCommand = 0;
constexpr size_t kOffSubCommand = 2;
constexpr size_t kOffLength = 3;
constexpr size_t kOffPosition = 5;
constexpr size_t kOffTarget = 7;
constexpr size_t kOffFlags = 9;
constexpr size_t kOffTextFlags = 10;
constexpr size_t kOffChecksum = 11;
constexpr size_t kOffCmdId = 12;

constexpr uint8_t kFlagBitmap = 0x01;
constexpr uint8_t kFlagAnswer = 0x04;
constexpr uint8_t kFlagEnciphered = 0x08;
constexpr uint8_t kFlagLargeAnswers = 0x40;
constexpr uint8_t kFlagSplit = 0x80;

constexpr uint16_t kTargetAll = 0xFFFF;
constexpr uint16_t kMaxBitmapPosition = 255;

}  // namespace hostframe
