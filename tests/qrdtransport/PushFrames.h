#pragma once

#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"

// Builds pushed update frames the way a processor sends them.
namespace pushtest {

inline std::vector<uint8_t> block(uint8_t cls, uint16_t length, uint8_t fill) {
    std::vector<uint8_t> b(length, fill);
    bytes::putLE32(b.data(), 0xABABABAB);
    b[4] = cls;
    b[5] = 0;
    bytes::putLE16(b.data() + 6, length);
    return b;
}

struct Batch {
    uint8_t source = 5;
    uint16_t updateId = 0x10;
    uint16_t instructionId = 0x0102;
    bool end = true;
};

// Cuts the block bytes into packets of the given sizes (each packet's block bytes) and frames them.
inline std::vector<std::vector<uint8_t>> frames(const Batch& b, const std::vector<uint8_t>& blockBytes,
                                                const std::vector<size_t>& cuts) {
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    const uint32_t batchLength = static_cast<uint32_t>(cuts.size() * 32 + blockBytes.size());
    for (size_t i = 0; i < cuts.size(); ++i) {
        std::vector<uint8_t> f(32, 0);
        bytes::putLE16(f.data(), 0x00F8);
        f[2] = 1;
        f[8] = b.source;
        bytes::putLE16(f.data() + 10, b.updateId);
        f[12] = (b.end && i + 1 == cuts.size()) ? 1 : 0;
        bytes::putLE16(f.data() + 13, b.instructionId);
        bytes::putLE32(f.data() + 16, batchLength);
        bytes::putLE16(f.data() + 20, static_cast<uint16_t>(cuts.size()));
        bytes::putLE16(f.data() + 22, static_cast<uint16_t>(i));
        f.insert(f.end(), blockBytes.begin() + static_cast<long>(at),
                 blockBytes.begin() + static_cast<long>(at + cuts[i]));
        at += cuts[i];
        bytes::putLE16(f.data() + 3, static_cast<uint16_t>(f.size()));
        out.push_back(f);
    }
    return out;
}

}  // namespace pushtest
