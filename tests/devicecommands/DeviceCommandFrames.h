#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostlink/HostFrameBuilder.h"
#include "platform/ByteOrder.h"
#include "utils/crypto/CAES.h"

// Host frames of the device commands as the host software writes them.
namespace devcmd {

constexpr uint8_t kAnswerWanted = 0x04;
constexpr uint8_t kEnciphered = 0x08;
constexpr size_t kStatusOffset = 20;
constexpr size_t kValueOffset = 16;

// A group-00 command from its six-digit code ("001500").
inline HostFrame command(const std::string& code, std::vector<uint8_t> payload, uint8_t flags = kAnswerWanted,
                         uint16_t cmdId = 0x4242) {
    HostFrame f;
    const auto group = static_cast<uint16_t>(std::stoul(code.substr(0, 2), nullptr, 16));
    const auto cmd = static_cast<uint16_t>(std::stoul(code.substr(2, 2), nullptr, 16));
    f.command = static_cast<uint16_t>(cmd | (group << 8));
    f.sub = static_cast<uint8_t>(std::stoul(code.substr(4, 2), nullptr, 16));
    f.flags = flags;
    f.cmdId = cmdId;
    f.payload = std::move(payload);
    return f;
}

inline void putText(std::vector<uint8_t>& b, size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// 001500: the device name with its length.
inline std::vector<uint8_t> nameRequest(const std::string& name, int32_t length = -1) {
    std::vector<uint8_t> p(4 + name.size(), 0);
    bytes::putLE32(p.data(), static_cast<uint32_t>(length < 0 ? static_cast<int32_t>(name.size()) : length));
    putText(p, 4, name);
    return p;
}

// 001300/001400: account and password record. The login check goes enciphered: the bytes after the
// first 32 with their checksum in the last byte, each 16-byte block under the shared key.
inline std::vector<uint8_t> loginRecord(const std::string& account, const std::string& password) {
    std::vector<uint8_t> p(64, 0);
    putText(p, 0, account);
    putText(p, 32, password);
    return p;
}

inline std::vector<uint8_t> encipheredLogin(const std::string& account, const std::string& password) {
    HostFrame f = command("001400", loginRecord(account, password), kEnciphered);
    auto bytes = f.bytes();
    uint8_t* region = bytes.data() + 16 + 32;
    const size_t regionLen = 32;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < regionLen; ++i) {
        sum = static_cast<uint8_t>(sum + region[i]);
    }
    region[regionLen - 1] = sum;
    CAES().EnAes(region, static_cast<int32_t>(regionLen));
    return bytes;
}

}  // namespace devcmd
