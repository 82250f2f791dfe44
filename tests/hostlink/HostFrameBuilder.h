#pragma once

#include <cstdint>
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
