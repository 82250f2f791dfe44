#pragma once

#include "platform/emu/ChassisDescription.h"

namespace platform::emu {

// Puts one chassis description into every emulated facility (FPGA and I2C buses) at once.
void loadEmulatedChassis(const ChassisDescription& chassis);

}  // namespace platform::emu
