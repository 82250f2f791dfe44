#pragma once

#include <atomic>
#include <cstdint>

// The dual-machine hot-standby settings of the device-data helper: whether the function is on
// and what the FPGA is told about the backed-up output groups.
class CDualMachineHoStandby {
  public:
    // Non-zero while the hot-standby function is enabled.
    uint8_t getFuncEnable() const { return m_funcEnable.load(); }
    void setFuncEnable(uint8_t enable) { m_funcEnable = enable; }

    // Tells the FPGA which output groups are backed up. The backup-group frames come with the
    // work-mode settings; until then each send is counted so the power-on order can be followed.
    void sendDataToFpga();
    uint32_t getFpgaSendCount() const { return m_fpgaSends.load(); }

  private:
    std::atomic<uint8_t> m_funcEnable{0};
    std::atomic<uint32_t> m_fpgaSends{0};
};
