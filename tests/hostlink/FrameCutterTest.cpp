#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFrameBuilder.h"
#include "core/loop/CHostFrameCutter.h"

namespace {

// Feeds a stream in the given chunk sizes the way the TCP read callback does and writes one
// letter per piece: H heartbeat, S skipped block, F<n> frame of n bytes.
std::string cutAll(const std::vector<uint8_t>& stream, size_t chunk) {
    CHostFrameCutter cutter;
    std::vector<uint8_t> buffer;
    std::string out;
    for (size_t pos = 0; pos < stream.size(); pos += chunk) {
        size_t n = std::min(chunk, stream.size() - pos);
        buffer.insert(buffer.end(), stream.begin() + pos, stream.begin() + pos + n);
        size_t used = cutter.cut(buffer.data(), buffer.size(),
                                 [&](CHostFrameCutter::EPiece kind, const uint8_t*, size_t len) {
                                     if (kind == CHostFrameCutter::EPiece::HeartBeat) {
                                         out += "H ";
                                     } else if (kind == CHostFrameCutter::EPiece::Skipped) {
                                         out += "S ";
                                     } else {
                                         out += "F" + std::to_string(len) + " ";
                                     }
                                 });
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
    }
    return out;
}

std::vector<uint8_t> frameOf(size_t payload) {
    HostFrame f;
    f.command = 0x1002;
    f.payload.assign(payload, 0xC3);
    return f.bytes();
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

const std::vector<uint8_t> kHeartBeat = {0x99, 0x99, 0x00, 0x08, 0xAA, 0xBB, 0xCC, 0xDD};

}  // namespace

TEST(HostFrameCutter, PiecesAreTheSameHoweverTheStreamIsChunked) {
    std::vector<uint8_t> aa44(262, 0x00);
    aa44[0] = 0xAA;
    aa44[1] = 0x44;
    // A header with length 15, then bytes whose length fields look usable but carry no marker.
    std::vector<uint8_t> garbage = {0x00, 0x01, 0x02, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        std::string pieces;
    };
    Case cases[] = {
        {"frames and a heartbeat", join({frameOf(4), kHeartBeat, frameOf(100), frameOf(0)}),
         "F20 H F116 F16 "},
        {"a skipped AA 44 block", join({aa44, frameOf(1)}), "S F17 "},
        {"garbage between frames", join({frameOf(2), garbage, frameOf(3), garbage, kHeartBeat, garbage}),
         "F18 F19 H "},
        {"a largest frame", frameOf(65535 - 16), "F65535 "},
    };
    for (const auto& c : cases) {
        for (size_t chunk : {c.stream.size(), size_t{1}, size_t{7}, size_t{16}, size_t{1000}}) {
            EXPECT_EQ(cutAll(c.stream, chunk), c.pieces) << c.what << ", chunks of " << chunk;
        }
    }
}

TEST(HostFrameCutter, FramesInStepAreTakenWithoutTheirChecksumMarker) {
    auto f = frameOf(4);
    f[11] = 0x00;  // senders that leave the checksum byte empty are still served
    EXPECT_EQ(cutAll(join({f, f}), 3), "F20 F20 ");
    // Only while hunting for a frame start is the marker asked for.
    std::vector<uint8_t> bad(16, 0);
    bad[3] = 15;
    EXPECT_EQ(cutAll(join({bad, f, frameOf(4)}), 64), "F20 ");
    CHostFrameCutter cutter;
    auto stream = join({bad, frameOf(4)});
    size_t used = cutter.cut(stream.data(), stream.size(), [](auto, auto, auto) {});
    EXPECT_EQ(used, stream.size());
    EXPECT_EQ(cutter.refusals(), 1u);
    EXPECT_FALSE(cutter.hunting());
}
