#include "module/dualMachine/CDualMachineHoStandby.h"

#include <spdlog/spdlog.h>

void CDualMachineHoStandby::sendDataToFpga() {
    spdlog::info("CDualMachineHoStandby::sendDataToFpga funcEnable={}", getFuncEnable());
    ++m_fpgaSends;
}

bool CDualMachineHoStandby::setFuncEnable(uint8_t enable) {
    if (m_funcEnable.exchange(enable) == enable) {
        return false;
    }
    spdlog::info("CDualMachineHoStandby::setFuncEnable {}", enable);
    return true;
}

bool CDualMachineHoStandby::setWorkMode(uint8_t mode) {
    if (m_workMode.exchange(mode) == mode) {
        return false;
    }
    spdlog::info("CDualMachineHoStandby::setWorkMode {}", mode);
    return true;
}
