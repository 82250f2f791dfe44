#pragma once

#include "module/subBoard/base/CSubBoardSimulator.h"

// The front light board (slot 252).
class CFrontLightSimulator : public CSubBoardSimulator {
  public:
    CFrontLightSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                         CDeviceSimulator* owner)
        : CSubBoardSimulator(slot, type, family, valid, owner) {}
    std::string name() override { return "FRONT_LIGHT_SIMULATOR"; }
    EBoardSET GetBoardSet() override { return EBoardSET_FrontLight; }
};
