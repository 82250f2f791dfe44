#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/frame/SFrameWrapper.h"

// What the targets over the real service code share: a private emulated device root, quiet logs,
// the device model built once (without its outside services) and the frames handed to the parsers
// on the fuzzing thread, as the data manager would hand them.
namespace fuzzservice {

// Sets the process up once; every target calls it first.
void init();
std::shared_ptr<SFrameWrapper> frame(const uint8_t* data, size_t size, EFrameChannelType channel);
// The host parser (host link, UDP, serial ports) or the FPGA parser, by the frame's channel.
void parse(const std::shared_ptr<SFrameWrapper>& frame);
// Every target calls it at the end of each input (see there).
void inputDone();

}  // namespace fuzzservice
