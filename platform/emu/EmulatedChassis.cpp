#include "platform/emu/EmulatedChassis.h"

#include "platform/emu/EmulatedFpga.h"
#include "platform/emu/EmulatedI2c.h"
#include "platform/SerialPort.h"

namespace platform::emu {

void loadEmulatedChassis(const ChassisDescription& chassis) {
    EmulatedFpga::instance().load(chassis);
    EmulatedI2cBuses::instance().load(chassis);
    emulatedSerialPorts().applyChassis(chassis);
}

}  // namespace platform::emu
