#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <optional>

#include "core/edid/VideoTiming.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"

// What the FPGA last read back from the display on a video output port: the timing summary of
// its EDID and the first 256 EDID bytes.
struct SReadBackEdidInfo {
    static constexpr size_t kEdidBytes = 256;
    // Bits of `flag`.
    static constexpr uint16_t kColourDepthMask = 0x0003;
    static constexpr uint16_t kSupportRgb = 0x0004;
    static constexpr uint16_t kSupportYcc444 = 0x0008;
    static constexpr uint16_t kSupportYcc422 = 0x0010;
    static constexpr uint16_t kSupportYcc420 = 0x0020;
    static constexpr uint16_t kKeptLow = 0x00C0;
    static constexpr uint16_t kStandardShift = 8;
    static constexpr uint16_t kStandardMask = 0x0700;
    static constexpr uint16_t kNoExtension = 0x0800;
    static constexpr uint16_t kReadBack = 0x1000;
    static constexpr uint16_t kKeptHigh = 0xC000;

    uint8_t isValid = 0;
    uint8_t bContactLcd = 0;
    uint16_t frameRate = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t flag = 0;
    uint16_t HFrontPorch = 0;
    uint16_t VFrontPorch = 0;
    uint16_t HSyncWidth = 0;
    uint16_t VSyncHeight = 0;
    uint8_t HsyncPol = 0;
    uint8_t VsyncPol = 0;
    uint16_t HBackPorch = 0;
    uint16_t VBackPorch = 0;
    uint16_t HTotal = 0;
    uint16_t VTotal = 0;
    uint32_t pixelFreq = 0;
    std::array<uint8_t, kEdidBytes> edid{};

    bool operator==(const SReadBackEdidInfo& o) const;
    bool operator!=(const SReadBackEdidInfo& o) const { return !(*this == o); }
};

// A port of a video output card (DVI, HDMI, HDBaseT, SDI).
class CVideoOutputPortSimulator : public COutputPortSimulator {
  public:
    static constexpr uint8_t kDisplayAttachedBit = 0x01;
    using COutputPortSimulator::COutputPortSimulator;

    std::string name() override { return "CVideoOutputPortSimulator"; }
    uint8_t GetPortSpeed() const override { return getPortSpeed(); }
    uint8_t getPortSpeed() const { return m_speed.load(); }
    void setPortSpeed(uint8_t speed) { m_speed = speed; }

    // HDCP of the port: byte 0 supported, byte 1 mode (2: off).
    std::array<uint8_t, 2> getHdcpInfo() const;
    void setHdcpInfo(const std::array<uint8_t, 2>& info);
    // Dark because protected input reaches a port that cannot carry it.
    bool getHdcpScreenOff() const { return m_hdcpScreenOff.load(); }
    void setHdcpScreenOff(bool off) { m_hdcpScreenOff = off; }

    SReadBackEdidInfo getEdid() const;
    // True when the record changed.
    bool setEdid(const SReadBackEdidInfo& info);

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
    mutable std::mutex m_edidMutex;
    SReadBackEdidInfo m_edid;
    std::array<uint8_t, 2> m_hdcp{};
    std::atomic<bool> m_hdcpScreenOff{false};
    mutable std::mutex m_signalMutex;
    std::vector<uint8_t> m_signalInfo;
};

// A video output card; the card types derive from it.
class CVideoOutputBoardSimulator : public COutputBoardSimulator {
  public:
    // The board whose ports each carry their own chip index in EDID requests.
    static constexpr uint8_t kPerPortChipBoardType = 160;
    using COutputBoardSimulator::COutputBoardSimulator;

    // The timing the board sends, as EDID settings.
    tagSVibVideoEDID getVideoEDID() const;
    void setVideoEDID(const tagSVibVideoEDID& edid);
    // Key byte of the board's video-interface ARM chip, when it has one.
    std::optional<uint8_t> getCtrlVideoInterfacArmChip() const;
    void setCtrlVideoInterfacArmChip(std::optional<uint8_t> chipKey);

  private:
    mutable std::mutex m_videoMutex;
    tagSVibVideoEDID m_videoEdid;
    std::optional<uint8_t> m_armChip;
};
