#include "core/parser/CHtaParser.h"

#include <cstdio>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/vprotocal/hta_frame/HostFrameHeader.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "runtime/log/CLog.h"

using namespace hostframe;

CHtaBuilder* CHtaBuilder::m_pInstance = nullptr;
CHtaParser* CHtaParser::m_pInstance = nullptr;

namespace {
std::mutex g_instanceMutex;

constexpr size_t kSplitOffLength = 0;
constexpr size_t kSplitOffTotal = 4;
constexpr size_t kSplitOffCount = 8;
constexpr size_t kSplitOffIndex = 10;
// The split header fields that are read end here.
constexpr size_t kSplitFieldsEnd = 12;
}  // namespace

CHtaBuilder* CHtaBuilder::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (m_pInstance == nullptr) {
        m_pInstance = new CHtaBuilder();
    }
    return m_pInstance;
}

void CHtaBuilder::releaseInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete m_pInstance;
    m_pInstance = nullptr;
}

bool CHtaBuilder::setCompleteFrame(std::shared_ptr<SFrameWrapper>& packet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    dropExpired(platform::clock().now());
    if (!updateParams(packet)) {
        ASSERT_PRINTF("");
        return false;
    }
    if (!addIncompleteSfw(packet)) {
        return false;
    }
    return reassemblePackets(packet);
}

bool CHtaBuilder::updateParams(const std::shared_ptr<SFrameWrapper>& packet) {
    m_params = SParams{};
    if (!packet || !packet->data) {
        return false;
    }
    const uint64_t n = packet->bufferSize;
    const uint8_t* d = packet->data.get();
    if (n < kHeaderSize) {
        return false;
    }
    uint32_t h = kHeaderSize;
    if (d[kOffFlags] & kFlagBitmap) {
        h = kHeaderWithBitmapSize;
    }
    if (n < kSplitHeaderSize || n < h || n - h < kSplitHeaderSize) {
        return false;
    }
    const uint8_t* split = d + h;
    const uint32_t s = bytes::getLE16(split + kSplitOffLength);
    // The announced split header must hold its own fields and lie inside the packet.
    if (s < kSplitFieldsEnd || h + s > n) {
        return false;
    }
    m_params.iface = packet->interface;
    m_params.headerLength = h;
    m_params.splitHeaderLength = s;
    m_params.fullHeaderLength = h + s;
    m_params.totalSize = bytes::getLE32(split + kSplitOffTotal);
    m_params.packetCount = bytes::getLE16(split + kSplitOffCount);
    m_params.packetIndex = bytes::getLE16(split + kSplitOffIndex);
    m_params.usable = m_params.packetCount > 0 && m_params.packetIndex < m_params.packetCount;
    return m_params.usable;
}

bool CHtaBuilder::addIncompleteSfw(const std::shared_ptr<SFrameWrapper>& packet) {
    SCollection& c = m_pending[m_params.iface];
    if (!c.packets.empty()) {
        const uint8_t* last = c.packets.back()->data.get();
        if (std::memcmp(last, packet->data.get(), 3) != 0) {
            c.packets.clear();
            c.runningSize = 0;
        }
    }
    if (!c.packets.empty() && c.packets.size() != m_params.packetIndex) {
        c.packets.clear();
        c.runningSize = 0;
    }
    if (!c.packets.empty() &&
        (c.headerLength != m_params.headerLength || c.splitHeaderLength != m_params.splitHeaderLength ||
         c.totalSize != m_params.totalSize || c.packetCount != m_params.packetCount)) {
        spdlog::error("channel:{} packets of one command disagree on their split header",
                      SFrameWrapper::channelTypeToString(packet->channelType));
        m_pending.erase(m_params.iface);
        return false;
    }
    if (c.packets.empty()) {
        c.headerLength = m_params.headerLength;
        c.splitHeaderLength = m_params.splitHeaderLength;
        c.totalSize = m_params.totalSize;
        c.packetCount = m_params.packetCount;
    }
    c.packets.push_back(packet);
    c.runningSize += packet->bufferSize;
    c.lastPacket = platform::clock().now();
    // Checked per packet, so a sender cannot make the collection grow past what it announced.
    const uint64_t headers = static_cast<uint64_t>(c.packets.size()) * m_params.fullHeaderLength;
    const uint64_t payloadSoFar =
        c.runningSize > headers ? c.runningSize - headers + m_params.headerLength : 0;
    if (c.runningSize > m_params.totalSize || payloadSoFar > kMaxReassembledSize) {
        spdlog::error("channel:{} data length mismatch",
                      SFrameWrapper::channelTypeToString(packet->channelType));
        m_pending.erase(m_params.iface);
        return false;
    }
    if (m_pending.size() > kMaxCollections) {
        auto oldest = m_pending.begin();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->second.lastPacket < oldest->second.lastPacket) {
                oldest = it;
            }
        }
        m_pending.erase(oldest);
    }
    return true;
}

bool CHtaBuilder::reassemblePackets(std::shared_ptr<SFrameWrapper>& packet) {
    auto it = m_pending.find(m_params.iface);
    if (it == m_pending.end()) {
        return false;
    }
    auto& packets = it->second.packets;
    const uint16_t count = m_params.packetCount;
    if (packets.size() != count) {
        return false;
    }
    uint64_t sum = 0;
    for (const auto& p : packets) {
        sum += p->bufferSize;
    }
    if (sum != m_params.totalSize) {
        m_pending.erase(it);
        spdlog::error("channel:{} data length mismatch",
                      SFrameWrapper::channelTypeToString(packet->channelType));
        return false;
    }
    const SCollection& c = it->second;
    const uint64_t h = c.headerLength;
    const uint64_t full = h + c.splitHeaderLength;
    // Every packet was checked against its own full header when it arrived and announced the same
    // lengths as the first, so each one holds at least `full` bytes; checked again here because the
    // copy below relies on it.
    uint64_t size = h;
    for (const auto& p : packets) {
        if (p->bufferSize < full) {
            m_pending.erase(it);
            spdlog::error("channel:{} data length mismatch",
                          SFrameWrapper::channelTypeToString(packet->channelType));
            return false;
        }
        size += p->bufferSize - full;
    }
    if (size > kMaxReassembledSize || packet->bufferSize < h) {
        m_pending.erase(it);
        spdlog::error("channel:{} data over buffer", SFrameWrapper::channelTypeToString(packet->channelType));
        return false;
    }
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]());
    std::memcpy(out.get(), packet->data.get(), h);
    uint64_t pos = h;
    for (const auto& p : packets) {
        const uint64_t n = p->bufferSize - full;
        std::memcpy(out.get() + pos, p->data.get() + full, n);
        pos += n;
    }
    m_pending.erase(it);
    packet->data = std::move(out);
    packet->bufferSize = size;
    packet->data[kOffFlags] &= static_cast<uint8_t>(~kFlagSplit);
    bytes::putLE16(packet->data.get() + kOffLength, static_cast<uint16_t>(size));
    return true;
}

void CHtaBuilder::dropExpired(std::chrono::steady_clock::time_point now) {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (now - it->second.lastPacket >= kCollectionTimeout) {
            spdlog::warn("multi-packet command from one sender timed out after {} packets",
                         it->second.packets.size());
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

void CHtaBuilder::dropInterface(const tagSInterface& iface) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.erase(iface);
}

void CHtaBuilder::dropConnection(const void* bev) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->first.bev == bev) {
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

size_t CHtaBuilder::pendingCollections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.size();
}

CHtaParser* CHtaParser::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (m_pInstance == nullptr) {
        m_pInstance = new CHtaParser();
    }
    return m_pInstance;
}

void CHtaParser::releaseInstance() {
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        delete m_pInstance;
        m_pInstance = nullptr;
    }
    CHtaBuilder::releaseInstance();
}

CHtaParser::~CHtaParser() {
    spdlog::info("~CHtaParser");
}

void CHtaParser::setInputFrame(std::shared_ptr<SFrameWrapper> frame) {
    if (!frame || !frame->data || frame->bufferSize < kHeaderSize) {
        return;
    }
    if (frame->data[kOffFlags] & kFlagSplit) {
        if (!CHtaBuilder::getInstance()->setCompleteFrame(frame)) {
            return;
        }
    }
    std::shared_ptr<CBaseFrame> handler = getBaseFrame(frame);
    if (!handler) {
        return;
    }
    handler->setFrameWrapper(frame);
    if (!handler->isReady() || !handler->isComplete()) {
        return;
    }
    auto start = std::chrono::steady_clock::now();
    for (const auto& result : handler->process()) {
        handler->response(result);
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count();
    char sn[8];
    std::snprintf(sn, sizeof(sn), "%02x%02x%02x", frame->data[1], frame->data[0], frame->data[2]);
    if (ms < kSlowCommandMs) {
        spdlog::debug("CHtaParser::process sn={} time={} ms", sn, ms);
    } else {
        spdlog::warn("CHtaParser::process sn={} time={} ms", sn, ms);
    }
}
