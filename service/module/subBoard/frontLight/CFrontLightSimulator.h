#pragma once

#include <atomic>

#include "module/subBoard/base/CSubBoardSimulator.h"

// The front light board (slot 252).
class CFrontLightSimulator : public CSubBoardSimulator {
  public:
    CFrontLightSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                         CDeviceSimulator* owner)
        : CSubBoardSimulator(slot, type, family, valid, owner) {}
    std::string name() override { return "FRONT_LIGHT_SIMULATOR"; }
    EBoardSET GetBoardSet() override { return EBoardSET_FrontLight; }
    // Switches the front light off (the start-up lights it until the device runs).
    void LightOff() { m_lightOn = false; }
    bool isLightOn() const { return m_lightOn.load(); }

  private:
    std::atomic<bool> m_lightOn{true};
};
