// Feeds random byte streams, in random read sizes and from two connections, through the host
// frame cutter of the TCP server and the host parser behind it (multi-packet reassembly, handler
// lookup by class name, header checks). Any crash or sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"
#include "core/loop/CHostFrameCutter.h"
#include "core/parser/CHtaParser.h"
#include "core/vprotocal/hta_frame/HostFrameHeader.h"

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

struct Connection {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kReceiveBuffer);
    size_t writePos = 0;
    CHostFrameCutter cutter;
    bufferevent* bev = nullptr;
};

}  // namespace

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
