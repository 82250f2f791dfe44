#pragma once

#include <list>
#include <memory>

#include "core/frame/SFrameWrapper.h"

// Kept apart from the board model headers: the output frames name board types in their own way.
namespace rcvParallelOutput {
// Hands the packets to the output side as one parallel frame, so the boards get them side by side.
void send(const std::list<std::shared_ptr<SFrameWrapper>>& wrappers);
}  // namespace rcvParallelOutput
