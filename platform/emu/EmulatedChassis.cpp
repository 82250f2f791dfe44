#include "platform/emu/EmulatedChassis.h"

#include "platform/emu/EmulatedFpga.h"
#include "platform/emu/EmulatedI2c.h"

namespace platform::emu {

void loadEmulatedChassis(const ChassisDescription& chassis) {
    EmulatedFpga::instance().load(chassis);
    EmulatedI2cBuses::instance().load(chassis);
}

}  // namespace platform::emu
