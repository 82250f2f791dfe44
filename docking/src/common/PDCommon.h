#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace PDCommon {

// "192.168.1.1" from 0xC0A80101.
std::string formatIPAddressFromInt(uint32_t ip);
// Lower-case hexadecimal, at least two digits.
std::string decimalToHex(int32_t value);
// MAC ("00:1a:2b:3c:4d:5e") and IPv4 address of "eth0"; both empty when it is down or unreadable.
void getDeviceInfo(std::string& mac, std::string& ip);

// The first bytes of a text, at most maxBytes, never cutting a UTF-8 character.
std::string utf8Prefix(const std::string& text, size_t maxBytes);
// The text with every malformed UTF-8 byte replaced by U+FFFD (protobuf strings must be UTF-8).
std::string validUtf8(const std::string& text);

// Float to integer without undefined behaviour: NaN gives 0, out-of-range values the nearest
// limit; the fraction is dropped.
template <class Int>
Int saturatingCast(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

}  // namespace PDCommon
