// Frames from the three serial ports (front panel, light board, external host port), cut by their
// length field as the serial reader cuts them, through the real host parser and its handlers.
#include "FuzzService.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kLengthOffset = 3;
constexpr size_t kMinFrame = 16;
constexpr size_t kMaxFrame = 2048;
const EFrameChannelType kPorts[] = {FrameChannelType_FATA_RS232, FrameChannelType_LATA_RS232,
                                    FrameChannelType_HTA_RS232};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzservice::init();
    if (size < 1) {
        return 0;
    }
    // The first byte chooses the port.
    const EFrameChannelType port = kPorts[data[0] % 3];
    ++data;
    --size;
    size_t at = 0;
    while (size - at >= kMinFrame) {
        const size_t len = bytes::getLE16(data + at + kLengthOffset);
        if (len < kMinFrame || len > kMaxFrame || len > size - at) {
            break;
        }
        fuzzservice::parse(fuzzservice::frame(data + at, len, port));
        at += len;
    }
    fuzzservice::inputDone();
    return 0;
}
