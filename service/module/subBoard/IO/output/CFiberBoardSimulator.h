#pragma once

#include <atomic>
#include <cstdint>

#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"

// A fibre sending card: its output mode says what its fibre ports carry.
class CFiberBoardSimulator : public CNetportOrFiberBoardSimulator {
  public:
    using CNetportOrFiberBoardSimulator::CNetportOrFiberBoardSimulator;
    uint8_t getFiberOutPutMode() const { return m_outputMode.load(); }
    void setFiberOutPutMode(uint8_t mode) { m_outputMode = mode; }

  private:
    std::atomic<uint8_t> m_outputMode{0};
};
