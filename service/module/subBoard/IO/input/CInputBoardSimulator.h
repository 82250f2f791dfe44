#pragma once

#include "module/subBoard/IO/CIOBoardSimluator.h"

// Input board model: the part the chassis boards and the serdes routing reach.
class CInputBoardSimulator : public CIOBoardSimluator {
  public:
    using CIOBoardSimluator::CIOBoardSimluator;
    EBoardSET GetBoardSet() override { return EBoardSET_Input; }
};
