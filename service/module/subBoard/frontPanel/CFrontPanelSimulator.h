#pragma once

#include "module/subBoard/base/CSubBoardSimulator.h"

// The front panel (slot 248), reached over its own serial channel rather than the status sweeps.
class CFrontPanelSimulator : public CSubBoardSimulator {
  public:
    CFrontPanelSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                         CDeviceSimulator* owner)
        : CSubBoardSimulator(slot, type, family, valid, owner) {}
    std::string name() override { return "FRONT_PANEL_SIMULATOR"; }
    EBoardSET GetBoardSet() override { return EBoardSET_FrontPanel; }
};
