#include "utils/uuid/Uuid.h"

#include <uuid/uuid.h>

namespace {

// The separator follows these bytes (counted from 1).
constexpr size_t kGroupEnds[] = {4, 6, 8, 10};

}  // namespace

Uuid Uuid::GenerateRandom() {
    uuid_t raw;
    uuid_generate(raw);
    std::array<uint8_t, kSize> bytes{};
    for (size_t i = 0; i < kSize; ++i) {
        bytes[i] = raw[i];
    }
    return Uuid(bytes);
}

std::string Uuid::toString(const std::string& separator, bool upperCase) const {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < kSize; ++i) {
        out += digits[m_bytes[i] >> 4];
        out += digits[m_bytes[i] & 0x0F];
        for (size_t end : kGroupEnds) {
            if (i + 1 == end) {
                out += separator;
            }
        }
    }
    return out;
}
