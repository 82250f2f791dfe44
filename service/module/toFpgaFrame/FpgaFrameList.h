#pragma once

#include <list>
#include <memory>

#include "core/frame/SFrameWrapper.h"

// Frames built for the FPGA, in sending order.
using SFrameWrapperList = std::list<std::shared_ptr<SFrameWrapper>>;
