#pragma once

#include "module/subBoard/IO/input/CInputBoardSimulator.h"

// Base of the input boards whose ports come in pairs of mutually exclusive connectors (one of the
// two is active). The board types themselves come with the input boards; what the device data
// need of them today is to recognise such a board and its ports.
class CPort2Sel1BoardBoardSimulator : public CInputBoardSimulator {
  public:
    using CInputBoardSimulator::CInputBoardSimulator;
};
