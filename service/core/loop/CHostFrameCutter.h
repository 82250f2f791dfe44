#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/vprotocal/hta_frame/HostFrameHeader.h"
#include "platform/ByteOrder.h"

// Cuts a host byte stream (TCP, serial) into heartbeats, skipped AA 44 blocks and command frames
// by the length field of the host header. Works in place on the caller's buffer; the caller
// drops the consumed bytes and keeps the rest for the next read.
//
// A length field below 16 cannot start a frame. Rather than throwing away everything buffered
// behind it (and with it the frames that follow), the cutter hunts for the next frame start in
// the bytes it has: a heartbeat, or a complete frame whose checksum byte (marker bit and the low
// seven bits of the frame's sum) is right. Frames met while in step are taken as they are, without
// their checksum; it is consulted only while hunting. When nothing buffered can start a frame,
// all of it is dropped and the next byte received is taken as a frame start again.
class CHostFrameCutter {
  public:
    enum class EPiece { HeartBeat, Skipped, Frame };

    static constexpr size_t kMinFrame = hostframe::kHeaderSize;
    static constexpr size_t kHeartBeatSize = 8;
    static constexpr size_t kAa44SkipSize = 262;
    static constexpr uint8_t kHeartBeat[4] = {0x99, 0x99, 0x00, 0x08};
    static constexpr uint8_t kAa44[2] = {0xAA, 0x44};
    static constexpr uint8_t kChecksumMarker = 0x80;
    static constexpr uint8_t kChecksumMask = 0x7F;

    // Calls onPiece(EPiece, const uint8_t* bytes, size_t size) for every complete piece at the
    // front of buf[0, n), in order; gives the number of bytes consumed (pieces and refused bytes).
    template <class OnPiece>
    size_t cut(const uint8_t* buf, size_t n, OnPiece&& onPiece) {
        size_t pos = 0;
        while (pos < n) {
            if (m_hunting) {
                bool found = false;
                const size_t skip = hunt(buf + pos, n - pos, found);
                pos += skip;
                m_refusedBytes += skip;
                if (pos == n) {
                    m_hunting = false;
                    break;
                }
                if (!found) {
                    break;
                }
                m_hunting = false;
            }
            const uint8_t* p = buf + pos;
            const size_t rem = n - pos;
            if (rem >= kHeartBeatSize && std::memcmp(p, kHeartBeat, sizeof(kHeartBeat)) == 0) {
                onPiece(EPiece::HeartBeat, p, kHeartBeatSize);
                pos += kHeartBeatSize;
                continue;
            }
            if (rem >= sizeof(kAa44) && p[0] == kAa44[0] && p[1] == kAa44[1]) {
                // No host command group is 0x44, so this is the start of such a block: wait for
                // all of it, however the stream was chunked.
                if (rem < kAa44SkipSize) {
                    break;
                }
                onPiece(EPiece::Skipped, p, kAa44SkipSize);
                pos += kAa44SkipSize;
                continue;
            }
            if (rem < kMinFrame) {
                break;
            }
            const size_t len = bytes::getLE16(p + hostframe::kOffLength);
            if (len < kMinFrame) {
                // Refused: hunt for the next frame start behind this byte.
                m_hunting = true;
                ++m_refusals;
                ++pos;
                ++m_refusedBytes;
                continue;
            }
            if (rem < len) {
                break;
            }
            onPiece(EPiece::Frame, p, len);
            pos += len;
        }
        return pos;
    }

    // The buffered bytes were thrown away (idle time-out): the next byte starts a frame.
    void reset() { m_hunting = false; }
    bool hunting() const { return m_hunting; }
    // Headers refused so far, and bytes stepped over while hunting for a frame start.
    uint64_t refusals() const { return m_refusals; }
    uint64_t refusedBytes() const { return m_refusedBytes; }

  private:
    // Offset of the first sure frame start in p[0, rem) (found = true); else of the first place
    // that may still become one when more bytes arrive; else rem.
    size_t hunt(const uint8_t* p, size_t rem, bool& found) {
        // Running sums (mod 256), so checking a candidate costs the same whatever its length.
        m_sums.resize(rem + 1);
        m_sums[0] = 0;
        for (size_t i = 0; i < rem; ++i) {
            m_sums[i + 1] = static_cast<uint8_t>(m_sums[i] + p[i]);
        }
        size_t undecided = rem;
        for (size_t i = 0; i < rem; ++i) {
            const uint8_t* q = p + i;
            const size_t r = rem - i;
            const size_t prefix = r < sizeof(kHeartBeat) ? r : sizeof(kHeartBeat);
            if (std::memcmp(q, kHeartBeat, prefix) == 0) {
                if (r >= kHeartBeatSize) {
                    found = true;
                    return i;
                }
                undecided = std::min(undecided, i);
                continue;
            }
            if (r > hostframe::kOffLength + 1 && bytes::getLE16(q + hostframe::kOffLength) < kMinFrame) {
                continue;
            }
            if (r > hostframe::kOffChecksum && (q[hostframe::kOffChecksum] & kChecksumMarker) == 0) {
                continue;
            }
            if (r < kMinFrame) {
                undecided = std::min(undecided, i);
                continue;
            }
            const size_t len = bytes::getLE16(q + hostframe::kOffLength);
            if (len > r) {
                undecided = std::min(undecided, i);
                continue;
            }
            const uint8_t stored = q[hostframe::kOffChecksum];
            const uint8_t sum = static_cast<uint8_t>(m_sums[i + len] - m_sums[i] - stored);
            if ((sum & kChecksumMask) == (stored & kChecksumMask)) {
                found = true;
                return i;
            }
        }
        return undecided;
    }

    bool m_hunting = false;
    uint64_t m_refusals = 0;
    uint64_t m_refusedBytes = 0;
    std::vector<uint8_t> m_sums;
};
