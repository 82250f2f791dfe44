#pragma once

#include <mutex>
#include <vector>

#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"

// A video output port (HDMI, DVI, SDI, HDBaseT): the part the EDID detection reaches.
class CVideoOutputPortSimulator : public COutputPortSimulator {
  public:
    static constexpr uint8_t kDisplayAttachedBit = 0x01;
    using COutputPortSimulator::COutputPortSimulator;

    std::string name() override { return "CVideoOutputPortSimulator"; }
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
    mutable std::mutex m_signalMutex;
    std::vector<uint8_t> m_signalInfo;
};

// A video output board: the part the EDID detection reaches.
class CVideoOutputBoardSimulator : public COutputBoardSimulator {
  public:
    // The board whose ports each carry their own chip index in EDID requests.
    static constexpr uint8_t kPerPortChipBoardType = 160;
    using COutputBoardSimulator::COutputBoardSimulator;
};
