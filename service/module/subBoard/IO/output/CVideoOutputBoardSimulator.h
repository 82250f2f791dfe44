#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"

// A port of a video output card (DVI, HDMI, HDBaseT, SDI).
class CVideoOutputPortSimulator : public COutputPortSimulator {
  public:
    static constexpr uint8_t kDisplayAttachedBit = 0x01;
    using COutputPortSimulator::COutputPortSimulator;

    std::string name() override { return "CVideoOutputPortSimulator"; }
    uint8_t GetPortSpeed() const override { return getPortSpeed(); }
    uint8_t getPortSpeed() const { return m_speed.load(); }
    void setPortSpeed(uint8_t speed) { m_speed = speed; }

    // The display information; bit 0 of its first byte is set while a display is attached.
    std::vector<uint8_t> GetSignalInfo() const {
        std::lock_guard<std::mutex> lock(m_signalMutex);
        return m_signalInfo;
    }
    void SetSignalInfo(std::vector<uint8_t> info) {
        std::lock_guard<std::mutex> lock(m_signalMutex);
        m_signalInfo = std::move(info);
    }
    bool displayAttached() const {
        auto info = GetSignalInfo();
        return !info.empty() && (info[0] & kDisplayAttachedBit) != 0;
    }

  private:
    std::atomic<uint8_t> m_speed{0};
    mutable std::mutex m_signalMutex;
    std::vector<uint8_t> m_signalInfo;
};

// A video output card; the card types derive from it.
class CVideoOutputBoardSimulator : public COutputBoardSimulator {
  public:
    // The board whose ports each carry their own chip index in EDID requests.
    static constexpr uint8_t kPerPortChipBoardType = 160;
    using COutputBoardSimulator::COutputBoardSimulator;
};
