#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// The group's HDR signalling: off (0), fixed values (2) or following an input's metadata (16).
struct tagSOGHDR {
    static constexpr uint8_t kModeOff = 0;
    static constexpr uint8_t kModeFixed = 2;
    static constexpr uint8_t kModeFollowSource = 16;
    uint8_t mode = kModeOff;
    uint8_t dynamicCaliEnable = 0;
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t boardIdx = 0;
    uint8_t videoType = 0;
    uint8_t videoIdx = 0;
};

// The group's colour: its own brightness, the automatic brightness the back plane measures and
// the colour-temperature record.
class COutputGroupColor {
  public:
    static constexpr uint8_t kLinearBrightnessFlag = 0x02;

    std::vector<uint8_t> GetOGColorTemperature() const;
    void setOGColorTemperature(std::vector<uint8_t> record);
    uint8_t GetOGBright() const;
    void setOGBright(uint8_t bright);
    // 1 when enable or value changed.
    int32_t SetOGAutoBright(uint8_t enable, uint8_t value);
    void SetOGAutoBrightEnable(uint8_t enable);
    uint8_t getAutoBrightEnable() const;
    uint8_t getAutoBrightValue() const;
    // Output colour depth code: 0 8 bit, 1 10 bit, 2 12 bit.
    uint8_t GetOGBitWidth() const;
    void SetOGBitWidth(uint8_t width);
    tagSOGHDR GetOGHdr() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hdr;
    }
    void SetOGHdr(const tagSOGHDR& hdr) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hdr = hdr;
    }
    // Pushes the group's colour parameters to the host.
    void paramChangeNotify(uint16_t ansHeaderType, uint32_t value);
    uint32_t getNotifyCount() const { return m_notifies.load(); }

  private:
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_colorTemperature = std::vector<uint8_t>(8, 0);
    uint8_t m_bright = 255;
    uint8_t m_autoEnable = 0;
    uint8_t m_autoValue = 0;
    uint8_t m_bitWidth = 0;
    tagSOGHDR m_hdr;
    std::atomic<uint32_t> m_notifies{0};
};
