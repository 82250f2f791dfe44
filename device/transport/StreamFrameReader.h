#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/SocketPlatform.h"

// Cuts frames out of a TCP byte stream by their length field. A partial header is kept until the
// rest arrives; a length below the header or beyond the buffer, or a body that stops arriving for
// 300 ms, drops the frame and resynchronises on the bytes that come after; nothing past the bytes
// received is ever handed on.
class CStreamFrameReader {
  public:
    enum class Result { Frame, Partial, Heartbeat, Dropped };
    static constexpr uint32_t kCapacity = 65536;
    static constexpr int kBodyStallMs = 300;
    static constexpr int kEmptyReadSleepUs = 5000;
    static constexpr int kReadTimeoutMs = 2;

    // `lengthOf` gives the whole frame length from a complete header; `isHeartbeat` spots the
    // peer's heartbeat answer.
    CStreamFrameReader(uint32_t headerSize, std::function<uint32_t(const uint8_t*)> lengthOf,
                       std::function<bool(const uint8_t*)> isHeartbeat, const char* owner);

    // Reads on; `onBytes` runs after every read that brought bytes.
    Result read(CSocketPlatform& socket, const std::function<void()>& onBytes);
    const uint8_t* data() const { return m_buffer.data(); }
    uint32_t fill() const { return m_fill; }
    void clear() { m_fill = 0; }
    uint32_t headerSize() const { return m_headerSize; }

  private:
    void drain(CSocketPlatform& socket);
    uint32_t m_headerSize;
    std::function<uint32_t(const uint8_t*)> m_lengthOf;
    std::function<bool(const uint8_t*)> m_isHeartbeat;
    const char* m_owner;
    std::vector<uint8_t> m_buffer;
    uint32_t m_fill = 0;
};
