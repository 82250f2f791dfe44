#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

namespace A2F {
// Speed level the FPGA runs a fan at.
enum EFanFpgaRunSpeed : uint8_t {
    EFanFpgaRunSpeed_L2 = 2,
    EFanFpgaRunSpeed_L3 = 3,
    EFanFpgaRunSpeed_L4 = 4,
    EFanFpgaRunSpeed_L5 = 5,
    EFanFpgaRunSpeed_L6 = 6,
    EFanFpgaRunSpeed_L7 = 7,
    EFanFpgaRunSpeed_L8 = 8,
    EFanFpgaRunSpeed_L9 = 9,
};
}  // namespace A2F

// Work mode the host sets: automatic or one of three fixed levels.
enum EFanClientWorkMode : uint8_t {
    EFanClientWorkMode_Auto = 0,
    EFanClientWorkMode_Low = 1,
    EFanClientWorkMode_Middle = 2,
    EFanClientWorkMode_High = 3,
};

enum EFanWorkModelChangeReason : uint8_t {
    EFanWorkModelChangeReason_None = 0,
    EFanWorkModelChangeReason_OverTemperature = 2,
};

// One fan as the FPGA drives it: a speed level (or a duty cycle) chosen from a temperature in
// automatic mode, or fixed by the host.
class CFpgaFanSimulator {
  public:
    CFpgaFanSimulator() = default;
    virtual ~CFpgaFanSimulator() = default;

    uint8_t GetFanValid() const { return m_valid; }
    void SetFanValid(uint8_t valid) { m_valid = valid; }
    uint32_t GetFanRunSpeed() const { return m_runSpeed; }
    void UpdateFanRunSpeed(uint32_t speed) { m_runSpeed = speed; }
    uint8_t GetFanFpgaMode() const { return m_fpgaRunMode; }
    A2F::EFanFpgaRunSpeed GetFanFpgaSpeedLevel() const { return m_speedLevel; }
    uint8_t GetFanFpgaDutyCycle() const { return m_dutyCycle; }
    EFanClientWorkMode GetFanWorkMode() const { return m_workMode; }
    // Largest speed of the fan model, from the speed table.
    static uint32_t GetFanMaxSpeed();

    bool SetFanWorkMode(uint8_t mode);
    // True when the fan's level changed.
    bool UpdateSpeedByTemperature(float temperature);

    static EFanWorkModelChangeReason getFanWorkModelChangeReason();
    static void updateChangeReason(EFanWorkModelChangeReason reason);

    static const std::map<A2F::EFanFpgaRunSpeed, uint32_t>& speedTable();
    static const std::map<A2F::EFanFpgaRunSpeed, uint8_t>& dutyTable();

  protected:
    void SpecifySetFanCtrlSpeed(A2F::EFanFpgaRunSpeed level, uint8_t duty);
    void setMaxSpeed();

    uint8_t m_valid = 0;
    uint32_t m_runSpeed = 0;
    uint8_t m_fpgaRunMode = 0;
    A2F::EFanFpgaRunSpeed m_speedLevel = A2F::EFanFpgaRunSpeed_L9;
    uint8_t m_dutyCycle = 100;
    EFanClientWorkMode m_workMode = EFanClientWorkMode_Auto;
};
