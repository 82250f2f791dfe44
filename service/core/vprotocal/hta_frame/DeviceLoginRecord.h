#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

// The account and password record of the login commands (001300 sets, 001400 checks). The
// password part is never logged and its frame is never dumped.
struct SDeviceLoginRecord {
    static constexpr size_t kSize = 64;
    static constexpr size_t kOffAccount = 0;
    static constexpr size_t kAccountBytes = 32;
    static constexpr size_t kOffPassword = 32;
    static constexpr size_t kPasswordBytes = 16;

    std::string account;
    std::string password;

    // Each text ends at its first zero byte or at the end of its field.
    static SDeviceLoginRecord read(const std::vector<uint8_t>& bytes) {
        SDeviceLoginRecord r;
        r.account = field(bytes, kOffAccount, kAccountBytes);
        r.password = field(bytes, kOffPassword, kPasswordBytes);
        return r;
    }

  private:
    static std::string field(const std::vector<uint8_t>& bytes, size_t offset, size_t size) {
        if (offset >= bytes.size()) {
            return {};
        }
        auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        auto end = begin + static_cast<std::ptrdiff_t>(std::min(size, bytes.size() - offset));
        return std::string(begin, std::find(begin, end, 0));
    }
};

// The two login commands read the record the same way and log the account only; their frames
// are never dumped.
class CLoginRecordCommand : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

  protected:
    SDeviceLoginRecord readLoginRecord() const;
};
