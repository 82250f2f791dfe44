#pragma once

#include <list>
#include <memory>

struct SFrameWrapper;

// Complete transparent messages of the central-control board.
class CCentralBoardInfoProcessor {
  public:
    using Packets = std::list<std::shared_ptr<SFrameWrapper>>;
    // A learning result counts only when it comes within this time of the start of learning.
    static constexpr int64_t kIrLearnTimeoutS = 60;
    // The scheduled task that ends a learning that got no result carries this id plus the slot.
    static constexpr uint32_t kIrLearnTaskBase = 0x80000000u;

    // The board's answer to a command: nothing is done with it.
    static int processCentralBoardResponseCommand(const Packets& packets);
    // The infrared learning result of each packet: stored on its board and pushed to the hosts.
    // False when a packet names a slot without an available central-control board (the
    // packets after it are left).
    static bool processCentralBoardResponseIrLearnResult(const Packets& packets);
};
