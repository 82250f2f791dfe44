#pragma once

#include <atomic>
#include <cstdint>

#include "module/subBoard/IO/input/CInputBoardSimulator.h"

// The four-port HDBaseT input card: its receivers work in one mode for all ports.
class CInputBoardSimulatorHDBaseTx4_IN : public CInputBoardSimulator {
  public:
    static constexpr ESubBoardID kType = static_cast<ESubBoardID>(54);

    using CInputBoardSimulator::CInputBoardSimulator;
    uint8_t getHDbaseTInWorkMode() const { return m_workMode.load(); }
    void setHDbaseTInWorkMode(uint8_t mode) { m_workMode = mode; }

  private:
    std::atomic<uint8_t> m_workMode{0};
};
