#pragma once

#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"

// The net-port sending cards and the fibre sending cards (whose fibre ports carry net ports).
// The card types come with the output boards; what the device data count of them today is their
// ports.
class CNetportBoardSimulator : public CNetportOrFiberBoardSimulator {
  public:
    using CNetportOrFiberBoardSimulator::CNetportOrFiberBoardSimulator;
};

class CFiberBoardSimulator : public CNetportOrFiberBoardSimulator {
  public:
    using CNetportOrFiberBoardSimulator::CNetportOrFiberBoardSimulator;
};

// One fibre port of a fibre card.
class CFiberPortSimulator : public COutputPortSimulator {
  public:
    using COutputPortSimulator::COutputPortSimulator;
    std::string name() override { return "CFiberPortSimulator"; }
};
