#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/emu/EmulatedI2c.h"

namespace platform::emu {

// The main board's power microcontroller on bus 7 (0x24): frames written to register 6 are kept
// (in memory and as hex lines in "<root>/emulated/power-mcu.log", so a test outside the process
// sees them); register 0x0A reads its 32-byte status record; register 0x0B holds the
// power-on-by-plugging byte; other registers behave like plain registers.
class EmulatedPowerMcu : public IEmulatedI2cDevice {
  public:
    static constexpr uint8_t kFrameRegister = 0x06;
    static constexpr uint8_t kStatusRegister = 0x0A;
    static constexpr uint8_t kPluggingRegister = 0x0B;
    static constexpr size_t kStatusSize = 32;
    static constexpr const char* kLogName = "power-mcu.log";
    static constexpr const char* kKind = "powerMcu";

    // Status of a running controller: online, version 1.3, check passed, 38 degrees.
    EmulatedPowerMcu();
    void write(const uint8_t* data, size_t len) override;
    bool read(uint8_t* data, size_t len) override;

    // Writes to register 6, each with its register byte in front.
    std::vector<std::vector<uint8_t>> frames() const;
    uint8_t plugging() const;
    void setStatus(const std::vector<uint8_t>& status);
    // A controller that does not answer refuses every read.
    void setAnswering(bool answering);

  private:
    mutable std::mutex m_mutex;
    uint8_t m_registers[256] = {};
    uint8_t m_status[kStatusSize] = {};
    uint8_t m_plugging = 0;
    uint8_t m_selected = 0;
    bool m_answering = true;
    std::vector<std::vector<uint8_t>> m_frames;
};

}  // namespace platform::emu
