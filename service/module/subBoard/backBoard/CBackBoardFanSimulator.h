#pragma once

#include <cstdint>

#include "module/subBoard/fanBoard/CFpgaFanSimulator.h"

enum EFanType : uint8_t {
    EFanType_FrontChamber = 1,
    EFanType_SwitchBoard = 2,
    EFanType_BackPlane = 3,
};

enum EFanConnected : uint8_t {
    EFanConnected_Yes = 0,
    EFanConnected_No = 1,
};

namespace backBoardFans {

// A fan of the back plane.
class CBackBoardFanSimulator : public CFpgaFanSimulator {
  public:
    CBackBoardFanSimulator(EFanType type, uint8_t idx, EFanConnected connected)
        : m_type(type), m_idx(idx), m_connected(connected) {}

    EFanType GetFanType() const { return m_type; }
    uint8_t GetFanIdx() const { return m_idx; }
    EFanConnected IsFanConnected() const { return m_connected; }
    void SetFanConnected(EFanConnected c) { m_connected = c; }
    bool AutoSetFanCtrlSpeed(float temperature) { return UpdateSpeedByTemperature(temperature); }

  private:
    EFanType m_type;
    uint8_t m_idx;
    EFanConnected m_connected;
};

}  // namespace backBoardFans
