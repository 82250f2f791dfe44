#pragma once

#include <atomic>
#include <cstdint>

// The dual-machine hot-standby settings of the device-data helper: whether the function is on
// and what the FPGA is told about the backed-up output groups.
class CDualMachineHoStandby {
  public:
    // Non-zero while the hot-standby function is enabled.
    uint8_t getFuncEnable() const { return m_funcEnable.load(); }
    // Each setter stores a differing value, logs it and reports whether it changed; nothing is
    // saved here.
    bool setFuncEnable(uint8_t enable);
    uint8_t getWorkMode() const { return m_workMode.load(); }
    bool setWorkMode(uint8_t mode);

    // Tells the FPGA which output groups are backed up. The backup-group frames come with the
    // work-mode settings; until then each send is counted so the power-on order can be followed.
    void sendDataToFpga();
    uint32_t getFpgaSendCount() const { return m_fpgaSends.load(); }

  private:
    std::atomic<uint8_t> m_funcEnable{0};
    std::atomic<uint8_t> m_workMode{0};
    std::atomic<uint32_t> m_fpgaSends{0};
};
