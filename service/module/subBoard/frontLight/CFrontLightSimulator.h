#pragma once

#include <cstdint>
#include <vector>

#include "module/subBoard/base/CSubBoardSimulator.h"

namespace A2LA {
// State of the front light in its control message; 0 is off, other values pass unchanged.
enum ELightState : uint8_t {
    LightState_Off = 0,
};
}  // namespace A2LA

// The front light board (slot 252): set by a 29-byte control message, over its own serial line
// when the device has one, otherwise relayed by the FPGA. Keeps no state.
class CFrontLightSimulator : public CSubBoardSimulator {
  public:
    static constexpr const char* kSerialNode = "/dev/ttyS2";
    static constexpr size_t kMessageSize = 29;

    CFrontLightSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                         CDeviceSimulator* owner);
    std::string name() override { return "FRONT_LIGHT_SIMULATOR"; }
    EBoardSET GetBoardSet() override { return EBoardSET_FrontLight; }

    // Switches the front light off (the start-up lights it until the device runs).
    bool LightOff();
    bool LightCtl(A2LA::ELightState state);
    // The control message of a state.
    static std::vector<uint8_t> buildMessage(A2LA::ELightState state);
    // Sum of the bytes, unsigned.
    static int checkSum(const std::vector<uint8_t>& bytes);
};
