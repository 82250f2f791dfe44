#pragma once

#include <utility>
#include <vector>

#include "module/subBoard/IO/output/COutputBoardSimulator.h"

class CNetportSimulator;

// A sending card that feeds LED receiving cards: net-port cards and fibre cards (whose fibre ports
// carry net ports as sub-ports). The card types derive from it.
class CNetportOrFiberBoardSimulator : public COutputBoardSimulator {
  public:
    using COutputBoardSimulator::COutputBoardSimulator;

    // The net port with that device-wide index and the card that holds it, searched over the
    // given boards in order (ports in board order, a fibre port's net ports in their order);
    // with onlyValid a card that is not valid is skipped. Both null when no card holds it.
    static std::pair<CNetportOrFiberBoardSimulator*, CNetportSimulator*> findGlobalNetport(
        const std::vector<CSubBoardSimulator*>& boards, SGlobalPort port, bool onlyValid);
};
