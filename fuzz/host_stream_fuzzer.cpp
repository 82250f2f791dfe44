// Feeds random byte streams, in random read sizes and from two connections, through the host
// frame cutter of the TCP server and the host parser behind it (multi-packet reassembly, handler
// lookup by class name, header checks). Any crash or sanitizer report is a finding.
//
// Besides libFuzzer's byte mutations, a mutator that knows the frame layout rewrites the streams:
// it cuts the stream into frames by their length fields and changes header fields (length, flags,
// bitmap position) or split-header fields (split-header length, total size, packet count and
// index) of chosen frames, or appends a whole multi-packet collection of one connection whose
// packets disagree in one split-header field, so the reassembly sees packets that each pass the
// header checks but do not belong together.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"
#include "core/loop/CHostFrameCutter.h"
#include "core/parser/CHtaParser.h"
#include "core/vprotocal/hta_frame/HostFrameHeader.h"
#include "platform/ByteOrder.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t kReceiveBuffer = 65536;

// Reads the header the way the command handler base does, once the header checks passed.
class FuzzHandler : public CBaseFrame {
  public:
    using CBaseFrame::CBaseFrame;
    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override {
        m_frame = std::move(frame);
        const uint8_t* d = m_frame->data.get();
        const size_t n = m_frame->bufferSize;
        m_ok = hostframe::headerRefusal(d, n) == nullptr;
        if (m_ok && (d[hostframe::kOffFlags] & hostframe::kFlagBitmap) &&
            !hostframe::isBroadcastMarked(d, n)) {
            const uint16_t position = bytes::getLE16(d + hostframe::kOffPosition);
            m_addressed = (d[hostframe::kHeaderSize + position / 8] >> (position % 8)) & 1;
        }
    }
    FrameList process() override {
        if (!m_ok) {
            return {};
        }
        // Touch the whole frame the length field announces.
        const uint8_t* d = m_frame->data.get();
        const size_t len = bytes::getLE16(d + hostframe::kOffLength);
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < len; ++i) {
            sum = static_cast<uint8_t>(sum + d[i]);
        }
        return {};
    }

  private:
    bool m_ok = false;
    bool m_addressed = false;
};

// A handful of commands with a handler, among them the multi-packet ones the tests use.
class CHostToArmFrame000000 : public FuzzHandler {
    using FuzzHandler::FuzzHandler;
};
class CHostToArmFrame10a806 : public FuzzHandler {
    using FuzzHandler::FuzzHandler;
};
class CHostToArmFrame100200 : public FuzzHandler {
    using FuzzHandler::FuzzHandler;
};
REGISTER_CLASS_BY_NAME(CHostToArmFrame000000);
REGISTER_CLASS_BY_NAME(CHostToArmFrame10a806);
REGISTER_CLASS_BY_NAME(CHostToArmFrame100200);

// Split-header fields after the frame header (and bitmap).
constexpr size_t kOffSplitLength = 0;
constexpr size_t kOffSplitTotal = 4;
constexpr size_t kOffSplitCount = 8;
constexpr size_t kOffSplitIndex = 10;

uint32_t nextRandom(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

// A value near the interesting edges of a field of `width` bytes.
uint32_t edgyValue(uint32_t& rnd, uint32_t current, size_t width) {
    const uint32_t max = width == 2 ? 0xFFFF : 0xFFFFFFFF;
    switch (nextRandom(rnd) % 7) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return max;
        case 3:
            return current + 1 + nextRandom(rnd) % 64;
        case 4:
            return current > 0 ? current - 1 - nextRandom(rnd) % std::min<uint32_t>(current, 64) : 0;
        case 5:
            return current * 2;
        default:
            return nextRandom(rnd) & max;
    }
}

void putField(uint8_t* at, size_t width, uint32_t value) {
    if (width == 2) {
        bytes::putLE16(at, static_cast<uint16_t>(value));
    } else {
        bytes::putLE32(at, value);
    }
}

// Start offsets of the frames of a stream, cut by their length fields as the cutter would.
std::vector<size_t> frameStarts(const uint8_t* d, size_t n) {
    std::vector<size_t> out;
    size_t at = 1;  // byte 0 is the read-size seed
    while (at + hostframe::kHeaderSize <= n) {
        const size_t len = bytes::getLE16(d + at + hostframe::kOffLength);
        if (len < hostframe::kHeaderSize || at + len > n) {
            break;
        }
        out.push_back(at);
        at += len;
    }
    return out;
}

// One multi-packet collection (command 10a806) of `count` packets whose split header disagrees in
// one field from packet to packet.
std::vector<uint8_t> disagreeingCollection(uint32_t& rnd) {
    const size_t count = 2 + nextRandom(rnd) % 3;
    const size_t chunk = 8 + nextRandom(rnd) % 200;
    const size_t header = hostframe::kHeaderSize;
    const uint32_t total = static_cast<uint32_t>(count * (header + hostframe::kSplitHeaderSize + chunk));
    const size_t odd = nextRandom(rnd) % count;
    const size_t field = nextRandom(rnd) % 4;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) {
        uint16_t splitLength = hostframe::kSplitHeaderSize;
        uint32_t packetTotal = total;
        uint16_t packetCount = static_cast<uint16_t>(count);
        uint16_t index = static_cast<uint16_t>(i);
        if (i == odd) {
            switch (field) {
                case 0:
                    splitLength =
                        static_cast<uint16_t>(hostframe::kSplitHeaderSize + 4 * (1 + nextRandom(rnd) % 16));
                    break;
                case 1:
                    packetTotal = edgyValue(rnd, total, 4);
                    break;
                case 2:
                    packetCount = static_cast<uint16_t>(edgyValue(rnd, packetCount, 2));
                    break;
                default:
                    index = static_cast<uint16_t>(edgyValue(rnd, index, 2));
                    break;
            }
        }
        std::vector<uint8_t> p(header + splitLength, 0);
        bytes::putLE16(p.data() + hostframe::kOffCommand, 0x10a8);
        p[hostframe::kOffSubCommand] = 0x06;
        bytes::putLE16(p.data() + hostframe::kOffTarget, hostframe::kTargetAll);
        p[hostframe::kOffFlags] = hostframe::kFlagSplit;
        uint8_t* sh = p.data() + header;
        bytes::putLE16(sh + kOffSplitLength, splitLength);
        bytes::putLE32(sh + kOffSplitTotal, packetTotal);
        bytes::putLE16(sh + kOffSplitCount, packetCount);
        bytes::putLE16(sh + kOffSplitIndex, index);
        for (size_t k = 0; k < chunk; ++k) {
            p.push_back(static_cast<uint8_t>(nextRandom(rnd)));
        }
        bytes::putLE16(p.data() + hostframe::kOffLength, static_cast<uint16_t>(p.size()));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

struct Connection {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kReceiveBuffer);
    size_t writePos = 0;
    CHostFrameCutter cutter;
    bufferevent* bev = nullptr;
};

}  // namespace

// Rewrites header or split-header fields of the stream's frames, or appends a collection whose
// packets disagree; otherwise leaves the work to libFuzzer's own mutations.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    uint32_t rnd = seed | 1u;
    const uint32_t choice = nextRandom(rnd) % 4;
    if (choice == 0 || size == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (choice == 1) {
        std::vector<uint8_t> tail = disagreeingCollection(rnd);
        if (size == 0) {
            data[0] = static_cast<uint8_t>(seed);
            size = 1;
        }
        const size_t n = std::min(tail.size(), maxSize - size);
        std::memcpy(data + size, tail.data(), n);
        return size + n;
    }
    const std::vector<size_t> starts = frameStarts(data, size);
    if (starts.empty()) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    uint8_t* f = data + starts[nextRandom(rnd) % starts.size()];
    const size_t len = bytes::getLE16(f + hostframe::kOffLength);
    if (choice == 2) {
        // Frame header: length, flags, bitmap position.
        switch (nextRandom(rnd) % 3) {
            case 0:
                putField(f + hostframe::kOffLength, 2, edgyValue(rnd, static_cast<uint32_t>(len), 2));
                break;
            case 1:
                f[hostframe::kOffFlags] ^= static_cast<uint8_t>(1u << (nextRandom(rnd) % 8));
                break;
            default:
                putField(f + hostframe::kOffPosition, 2,
                         edgyValue(rnd, bytes::getLE16(f + hostframe::kOffPosition), 2));
                break;
        }
        return size;
    }
    // Split header, where the frame has room for one.
    const size_t header = (f[hostframe::kOffFlags] & hostframe::kFlagBitmap)
                              ? hostframe::kHeaderWithBitmapSize
                              : hostframe::kHeaderSize;
    if (len < header + hostframe::kSplitHeaderSize) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    f[hostframe::kOffFlags] |= hostframe::kFlagSplit;
    uint8_t* sh = f + header;
    switch (nextRandom(rnd) % 4) {
        case 0:
            putField(sh + kOffSplitLength, 2, edgyValue(rnd, bytes::getLE16(sh + kOffSplitLength), 2));
            break;
        case 1:
            putField(sh + kOffSplitTotal, 4, edgyValue(rnd, bytes::getLE32(sh + kOffSplitTotal), 4));
            break;
        case 2:
            putField(sh + kOffSplitCount, 2, edgyValue(rnd, bytes::getLE16(sh + kOffSplitCount), 2));
            break;
        default:
            putField(sh + kOffSplitIndex, 2, edgyValue(rnd, bytes::getLE16(sh + kOffSplitIndex), 2));
            break;
    }
    return size;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte seeds the read sizes and which connection each read comes from.
    uint32_t seed = data[0] * 2654435761u + 1;
    data += 1;
    size -= 1;
    Connection conns[2];
    conns[0].bev = reinterpret_cast<bufferevent*>(0x1000);
    conns[1].bev = reinterpret_cast<bufferevent*>(0x2000);
    CHtaParser* parser = CHtaParser::getInstance();

    size_t pos = 0;
    while (pos < size) {
        seed = seed * 1103515245u + 12345u;
        Connection& c = conns[(seed >> 24) & 1];
        size_t want = 1 + ((seed >> 8) % 700);
        size_t room = hostframe::kMaxFrameSize - c.writePos;
        if (room == 0) {
            c.writePos = 0;
            c.cutter.reset();
            continue;
        }
        size_t n = std::min({want, size - pos, room});
        std::memcpy(c.buffer.data() + c.writePos, data + pos, n);
        pos += n;
        c.writePos += n;
        size_t used = c.cutter.cut(c.buffer.data(), c.writePos,
                                   [&](CHostFrameCutter::EPiece kind, const uint8_t* p, size_t len) {
                                       if (kind != CHostFrameCutter::EPiece::Frame) {
                                           return;
                                       }
                                       auto frame = std::make_shared<SFrameWrapper>();
                                       frame->interface.bev = c.bev;
                                       frame->channelType = FrameChannelType_HTA_LAN;
                                       frame->assign(p, len);
                                       parser->setInputFrame(frame);
                                   });
        if (used > c.writePos) {
            __builtin_trap();
        }
        std::memmove(c.buffer.data(), c.buffer.data() + used, c.writePos - used);
        c.writePos -= used;
    }
    // Collections left over belong to connections that are gone now.
    for (auto& c : conns) {
        CHtaBuilder::getInstance()->dropConnection(c.bev);
    }
    return 0;
}
