// Frames from the FPGA over SPI and the raw link (board-status frames 0a, ee, 0801, 0800, the
// flash and EDID answers and whatever else has a handler), through the real FPGA parser and
// the device model behind it. The first byte of the input chooses the link; the rest is one or
// more frames, each preceded by its 16-bit length.
#include "FuzzService.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kMaxFrame = 3456;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzservice::init();
    if (size < 1) {
        return 0;
    }
    const EFrameChannelType link = (data[0] & 1) ? FrameChannelType_FTA_LAN : FrameChannelType_FTA_SPI;
    size_t at = 1;
    while (size - at >= 2) {
        const size_t len = std::min<size_t>(bytes::getLE16(data + at), kMaxFrame);
        at += 2;
        const size_t n = std::min(len, size - at);
        fuzzservice::parse(fuzzservice::frame(data + at, n, link));
        at += n;
    }
    fuzzservice::inputDone();
    return 0;
}
