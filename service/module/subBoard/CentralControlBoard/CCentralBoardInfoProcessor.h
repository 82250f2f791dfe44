#pragma once

#include <list>
#include <memory>

struct SFrameWrapper;

// Complete transparent messages of the central-control board.
class CCentralBoardInfoProcessor {
  public:
    using Packets = std::list<std::shared_ptr<SFrameWrapper>>;
    // The board's answer to a command: nothing is done with it.
    static int processCentralBoardResponseCommand(const Packets& packets);
    // The infrared learning result; evaluated and pushed by the central-control features.
    static int processCentralBoardResponseIrLearnResult(const Packets& packets);
};
