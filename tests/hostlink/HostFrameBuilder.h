#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "platform/ByteOrder.h"

// Builds host command frames as the host software writes them.
struct HostFrame {
    uint16_t command = 0;
    uint8_t sub = 0;
    uint16_t position = 0;
    uint16_t target = 0xFFFF;
    uint8_t flags = 0;
    uint8_t textFlags = 0;
    uint16_t cmdId = 0;
    std::vector<uint8_t> bitmap;  // 32 bytes when flag bit 0 is set
    std::vector<uint8_t> payload;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> f(16, 0);
        bytes::putLE16(f.data(), command);
        f[2] = sub;
        bytes::putLE16(f.data() + 5, position);
        bytes::putLE16(f.data() + 7, target);
        f[9] = flags;
        f[10] = textFlags;
        bytes::putLE16(f.data() + 12, cmdId);
        f.insert(f.end(), bitmap.begin(), bitmap.end());
        f.insert(f.end(), payload.begin(), payload.end());
        bytes::putLE16(f.data() + 3, static_cast<uint16_t>(f.size()));
        uint8_t sum = 0;
        for (uint8_t b : f) {
            sum = static_cast<uint8_t>(sum + b);
        }
        f[11] = static_cast<uint8_t>(0x80 | (sum & 0x7F));
        return f;
    }

    std::shared_ptr<SFrameWrapper> wrapper(EFrameChannelType channel = FrameChannelType_HTA_LAN) const {
        auto w = std::make_shared<SFrameWrapper>();
        auto b = bytes();
        w->assign(b.data(), b.size());
        w->channelType = channel;
        return w;
    }
};

inline std::shared_ptr<SFrameWrapper> wrapBytes(const std::vector<uint8_t>& b,
                                                EFrameChannelType channel = FrameChannelType_HTA_LAN) {
    auto w = std::make_shared<SFrameWrapper>();
    w->assign(b.data(), b.size());
    w->channelType = channel;
    return w;
}

// A query (command 000100) for one detect code.
inline HostFrame queryFrame(uint16_t detectCode, bool large = false, uint16_t cmdId = 0x1234) {
    HostFrame f;
    f.command = 0x0001;
    f.sub = 0x00;
    f.cmdId = cmdId;
    f.flags = large ? 0x40 : 0x00;
    f.payload.assign(18, 0);
    bytes::putLE16(f.payload.data() + 6, detectCode);
    return f;
}

// A multi-packet command as the host library splits it.
struct Split {
    uint16_t command = 0x10a8;
    uint8_t sub = 6;
    bool bitmap = false;
};

// Cuts a payload into packets of at most `chunk` bytes, each with the full header and a split
// header, the total size counting every packet whole.
inline std::vector<std::vector<uint8_t>> makePackets(const Split& s, const std::vector<uint8_t>& payload,
                                                     size_t chunk) {
    size_t count = (payload.size() + chunk - 1) / chunk;
    size_t header = s.bitmap ? 48 : 16;
    size_t total = payload.size() + count * (header + 32);
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < count; ++i) {
        std::vector<uint8_t> p(header + 32, 0);
        bytes::putLE16(p.data(), s.command);
        p[2] = s.sub;
        bytes::putLE16(p.data() + 7, 0xFFFF);
        p[9] = static_cast<uint8_t>(0x80 | (s.bitmap ? 0x01 : 0));
        if (s.bitmap) {
            p[16] = 0x01;
        }
        uint8_t* sh = p.data() + header;
        bytes::putLE16(sh, 32);
        bytes::putLE32(sh + 4, static_cast<uint32_t>(total));
        bytes::putLE16(sh + 8, static_cast<uint16_t>(count));
        bytes::putLE16(sh + 10, static_cast<uint16_t>(i));
        size_t from = i * chunk;
        size_t n = std::min(chunk, payload.size() - from);
        p.insert(p.end(), payload.begin() + from, payload.begin() + from + n);
        bytes::putLE16(p.data() + 3, static_cast<uint16_t>(p.size()));
        out.push_back(p);
    }
    return out;
}

// The same packets with `extra` bytes more in the last packet's split header (and its length and
// every total adjusted): packets that disagree on their split header length.
inline std::vector<std::vector<uint8_t>> withLongerLastSplitHeader(std::vector<std::vector<uint8_t>> packets,
                                                                   size_t extra) {
    constexpr size_t kSplitAt = 16;
    auto& last = packets.back();
    last.insert(last.begin() + kSplitAt + 32, extra, 0xAB);
    bytes::putLE16(last.data() + kSplitAt, static_cast<uint16_t>(32 + extra));
    bytes::putLE16(last.data() + 3, static_cast<uint16_t>(last.size()));
    uint32_t total = 0;
    for (const auto& p : packets) {
        total += static_cast<uint32_t>(p.size());
    }
    for (auto& p : packets) {
        bytes::putLE32(p.data() + kSplitAt + 4, total);
    }
    return packets;
}

inline std::vector<uint8_t> payloadOf(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = static_cast<uint8_t>(i * 31 + 1);
    }
    return v;
}
