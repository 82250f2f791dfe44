#pragma once

#include "module/subBoard/IO/CIOBoardSimluator.h"

// Input board model: the part the chassis boards and the serdes routing reach.
class CInputBoardSimulator : public CIOBoardSimluator {
  public:
    using CIOBoardSimluator::CIOBoardSimluator;
    EBoardSET GetBoardSet() override { return EBoardSET_Input; }
    // Whether the board lets the host choose which of its videos a port carries.
    virtual bool getSupportSelectVideo() const { return false; }
};
