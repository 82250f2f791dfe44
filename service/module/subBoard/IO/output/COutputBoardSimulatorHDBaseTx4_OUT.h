#pragma once

#include <atomic>
#include <cstdint>

#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"

// The four-port HDBaseT output card: its transmitters work in one mode for all ports.
class COutputBoardSimulatorHDBaseTx4_OUT : public CVideoOutputBoardSimulator {
  public:
    static constexpr ESubBoardID kType = static_cast<ESubBoardID>(168);

    using CVideoOutputBoardSimulator::CVideoOutputBoardSimulator;
    uint8_t getHDbaseTOutWorkMode() const { return m_workMode.load(); }
    void setHDbaseTOutWorkMode(uint8_t mode) { m_workMode = mode; }

  private:
    std::atomic<uint8_t> m_workMode{0};
};
