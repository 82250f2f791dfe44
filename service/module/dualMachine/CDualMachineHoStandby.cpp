#include "module/dualMachine/CDualMachineHoStandby.h"

#include <spdlog/spdlog.h>

void CDualMachineHoStandby::sendDataToFpga() {
    spdlog::info("CDualMachineHoStandby::sendDataToFpga funcEnable={}", getFuncEnable());
    ++m_fpgaSends;
}
