#pragma once

#include "module/subBoard/backBoard/CBackBoardSimulator.h"

namespace Tolvane {

// The base back plane, unchanged.
class CBackBoardSimulator : public ::CBackBoardSimulator {
  public:
    using ::CBackBoardSimulator::CBackBoardSimulator;
};

}  // namespace Tolvane
