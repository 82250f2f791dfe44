#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ByteOrder.h"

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

constexpr uint16_t kCmdBroadcast = 0x00EB;
constexpr uint8_t kBroadcastMark[3] = {0x55, 0xEE, 0xCC};

// Discovery broadcast: addressed to every device whatever the other addressing fields say.
inline bool isBroadcastMarked(const uint8_t* d, size_t n) {
    return n >= kHeaderSize && bytes::getLE16(d + kOffCommand) == kCmdBroadcast &&
           std::memcmp(d + kOffPosition, kBroadcastMark, sizeof(kBroadcastMark)) == 0;
}

// Why the header of a received frame of n bytes cannot be trusted, or nullptr when every field
// fits what was received.
inline const char* headerRefusal(const uint8_t* d, size_t n) {
    if (d == nullptr || n < kHeaderSize) {
        return "frame shorter than its header";
    }
    const size_t declared = bytes::getLE16(d + kOffLength);
    if (declared < kHeaderSize) {
        return "length field below the header size";
    }
    if (declared > n) {
        return "length field beyond the bytes received";
    }
    if ((d[kOffFlags] & kFlagBitmap) != 0) {
        if (declared < kHeaderWithBitmapSize) {
            return "device bitmap flagged in a frame shorter than 48 bytes";
        }
        if (!isBroadcastMarked(d, n) && bytes::getLE16(d + kOffPosition) > kMaxBitmapPosition) {
            return "bitmap position beyond 255";
        }
    }
    return nullptr;
}

// Login (0013) and account change (0014) carry account and password: copies of such a frame that
// leave the handler (logs, debugging tools) keep the header and show zeros for the payload.
constexpr uint16_t kCmdLogin = 0x0013;
constexpr uint16_t kCmdChangeAccount = 0x0014;

inline std::vector<uint8_t> copyWithSecretsMasked(const uint8_t* d, size_t n) {
    std::vector<uint8_t> out(d, d + n);
    if (n > kHeaderSize) {
        const uint16_t cmd = bytes::getLE16(d + kOffCommand);
        if (cmd == kCmdLogin || cmd == kCmdChangeAccount) {
            std::memset(out.data() + kHeaderSize, 0, n - kHeaderSize);
        }
    }
    return out;
}

}  // namespace hostframe
