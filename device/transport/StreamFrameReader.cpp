#include "transport/StreamFrameReader.h"

#include <chrono>

#include "platform/Clock.h"
#include "platform/LogCrossPlatform.h"

namespace {
constexpr int kDrainChunk = 4096;
constexpr int kDrainLimit = 64;  // chunks: a peer that never pauses cannot hold the reader forever
}  // namespace

CStreamFrameReader::CStreamFrameReader(uint32_t headerSize, std::function<uint32_t(const uint8_t*)> lengthOf,
                                       std::function<bool(const uint8_t*)> isHeartbeat, const char* owner)
    : m_headerSize(headerSize),
      m_lengthOf(std::move(lengthOf)),
      m_isHeartbeat(std::move(isHeartbeat)),
      m_owner(owner),
      m_buffer(kCapacity, 0) {}

void CStreamFrameReader::drain(CSocketPlatform& socket) {
    char scratch[kDrainChunk];
    for (int i = 0; i < kDrainLimit && socket.Recv(scratch, kDrainChunk) > 0; ++i) {
    }
    m_fill = 0;
}

CStreamFrameReader::Result CStreamFrameReader::read(CSocketPlatform& socket,
                                                    const std::function<void()>& onBytes) {
    auto& clock = platform::clock();
    if (m_fill < m_headerSize) {
        const int n = socket.Recv(reinterpret_cast<char*>(m_buffer.data() + m_fill),
                                  static_cast<int>(m_headerSize - m_fill));
        if (n > 0) {
            m_fill += static_cast<uint32_t>(n);
            onBytes();
        }
        if (m_fill < m_headerSize) {
            return Result::Partial;
        }
    }
    if (m_isHeartbeat(m_buffer.data())) {
        m_fill = 0;
        return Result::Heartbeat;
    }
    const uint32_t length = m_lengthOf(m_buffer.data());
    if (length < m_headerSize || length > kCapacity) {
        drain(socket);
        qrdlog(3, "[%s] frame length %u is out of range; dropped.", m_owner, length);
        return Result::Dropped;
    }
    auto lastByte = clock.now();
    while (m_fill < length) {
        const int n =
            socket.Recv(reinterpret_cast<char*>(m_buffer.data() + m_fill), static_cast<int>(length - m_fill));
        if (n > 0) {
            m_fill += static_cast<uint32_t>(n);
            onBytes();
            lastByte = clock.now();
            continue;
        }
        clock.sleepFor(std::chrono::microseconds(kEmptyReadSleepUs));
        if (clock.now() - lastByte > std::chrono::milliseconds(kBodyStallMs)) {
            qrdlog(3, "[%s] frame of %u bytes stopped after %u bytes; dropped.", m_owner, length, m_fill);
            m_fill = 0;
            return Result::Dropped;
        }
    }
    return Result::Frame;
}
