#pragma once

#include <cstdint>

#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"

// A port of a video output card (DVI, HDMI, HDBaseT, SDI).
class CVideoOutputPortSimulator : public COutputPortSimulator {
  public:
    using COutputPortSimulator::COutputPortSimulator;

    std::string name() override { return "CVideoOutputPortSimulator"; }
    uint8_t GetPortSpeed() const override { return getPortSpeed(); }
    uint8_t getPortSpeed() const { return m_speed.load(); }
    void setPortSpeed(uint8_t speed) { m_speed = speed; }

  private:
    std::atomic<uint8_t> m_speed{0};
};

// A video output card; the card types derive from it.
class CVideoOutputBoardSimulator : public COutputBoardSimulator {
  public:
    using COutputBoardSimulator::COutputBoardSimulator;
};
