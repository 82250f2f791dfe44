#pragma once

#include <map>
#include <vector>

#include "module/subBoard/IO/CIOBoardSimluator.h"

class CInputPortSimulator;

// Input board model: the part the chassis boards and the serdes routing reach.
class CInputBoardSimulator : public CIOBoardSimluator {
  public:
    using CIOBoardSimluator::CIOBoardSimluator;
    EBoardSET GetBoardSet() override { return EBoardSET_Input; }

    // The input ports each chip of the board serves, chips ascending.
    std::map<SAllChipIdx, std::vector<CInputPortSimulator*>> GetPortWithChipIdx() const;
    // Whether the board lets the host choose which of its videos a port carries.
    virtual bool getSupportSelectVideo() const { return false; }
};
