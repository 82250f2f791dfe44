#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/frame/SFrameWrapper.h"

#include "platform/ByteOrder.h"

// Board-status frames as the FPGA sends them, for the tests.
namespace statusframes {

struct Record {
    uint16_t slot = 0x1000;
    uint8_t boardType = 33;
    uint8_t chipIdx = 0;
    bool present = true;
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t chipStatus = 0;
    uint16_t temperature = 0;
    uint8_t pcbMinusOne = 0;
    uint16_t programLen = 0;
    uint8_t audioBits = 0;
    std::vector<uint8_t> payload;
    // When set, the record's length field (otherwise 32 + payload).
    int lenOverride = -1;
    int videoLenOverride = -1;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> r(32, 0);
        const auto len = static_cast<uint16_t>(lenOverride >= 0 ? lenOverride : 32 + payload.size());
        bytes::putLE16(r.data(), len);
        bytes::putLE16(r.data() + 2, slot);
        r[4] = present ? 1 : 0;
        r[8] = boardType;
        r[9] = chipIdx;
        r[10] = minor;
        r[11] = major;
        bytes::putLE16(r.data() + 12, programLen);
        r[17] = chipStatus;
        bytes::putLE16(r.data() + 18, temperature);
        r[20] = pcbMinusOne;
        r[29] = audioBits;
        bytes::putLE16(r.data() + 30,
                       static_cast<uint16_t>(videoLenOverride >= 0 ? videoLenOverride : payload.size()));
        r.insert(r.end(), payload.begin(), payload.end());
        if (lenOverride > static_cast<int>(r.size())) {
            r.resize(static_cast<size_t>(lenOverride), 0);
        }
        return r;
    }
};

// One status frame: a 24-byte head and the records.
inline std::vector<uint8_t> frame(const std::vector<Record>& records) {
    std::vector<uint8_t> body;
    for (const auto& r : records) {
        auto b = r.bytes();
        body.insert(body.end(), b.begin(), b.end());
    }
    std::vector<uint8_t> f(24, 0);
    f[0] = 1;
    if (!records.empty()) {
        bytes::putLE16(f.data() + 1, records[0].slot);
        f[6] = records[0].boardType;
    }
    f[16] = 0x0A;
    f[17] = 1;
    bytes::putLE16(f.data() + 22, static_cast<uint16_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// Packets as they arrive on the raw link, one wrapper each.
inline std::vector<std::shared_ptr<SFrameWrapper>> wrap(const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<std::shared_ptr<SFrameWrapper>> out;
    for (const auto& p : packets) {
        auto f = std::make_shared<SFrameWrapper>();
        f->channelType = FrameChannelType_FTA_LAN;
        f->assign(p.data(), p.size());
        out.push_back(f);
    }
    return out;
}

}  // namespace statusframes
