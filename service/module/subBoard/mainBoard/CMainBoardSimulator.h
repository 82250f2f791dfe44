#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "module/subBoard/base/CSubBoardSimulator.h"

// The main board (slot 240): the ARM side of the processor. Its identification lines tell the
// board variant; it is never retired.
class CMainBoardSimulator : public CSubBoardSimulator {
  public:
    // Identification GPIO lines, in the order their levels are reported.
    static constexpr std::array<int, 3> kIdGpioLines{155, 153, 151};
    static constexpr const char* kRkThermalZone = "/sys/class/thermal/thermal_zone0/temp";

    CMainBoardSimulator(uint16_t slot, ESubBoardID type, EBoardSET family, uint8_t valid,
                        CDeviceSimulator* owner)
        : CSubBoardSimulator(slot, type, family, valid, owner) {}

    std::string name() override { return "MAIN_BOARD_SIMULATOR"; }
    EBoardSET GetBoardSet() override { return EBoardSET_MainBoard; }

    // The three identification levels, read once (an unreadable line reads 0).
    std::vector<uint8_t> getNowGPIO();
    uint8_t GetOutputType() const { return m_outputType; }
    uint16_t getMaxLayerCnt() const { return m_maxLayerCnt; }
    void detectArmChipInfo() {}
    // Temperature of the processor in degrees Celsius; 0 when the sensor cannot be read.
    static uint16_t GetRkChipTemperature();

  private:
    std::mutex m_gpioMutex;
    std::optional<std::vector<uint8_t>> m_gpio;
    uint8_t m_outputType = 0;
    uint16_t m_maxLayerCnt = 0;
};
