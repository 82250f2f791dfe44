#pragma once

#include <cstdint>

#include "module/subBoard/base/CSubBoardSimulator.h"

// The central-control card: relays, IR, serial, network and IO ports and front buttons. For now it
// is a slot card like any other (status, versions, parameter file); its own ports come with it.
class CCentralControlBoardSimulator : public CSubBoardSimulator {
  public:
    CCentralControlBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                                  CDeviceSimulator* owner);
};
