#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/edid/VideoTiming.h"
#include "module/subBoard/IO/input/CVideoSourceClip.h"

// The video an input port carries: its signal information, its default name and its crops.
class CVideoSource {
  public:
    static constexpr uint8_t kSignalPresentBit = 0x01;

    // The current signal information; bit 0 of its first byte is set while a signal is present.
    std::vector<uint8_t> GetSignalInfo() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_signalInfo;
    }
    void SetSignalInfo(std::vector<uint8_t> info) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalInfo = std::move(info);
    }

    std::string GetDefaultVideoName() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_defaultName;
    }
    void SetDefaultVideoName(std::string name) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_defaultName = std::move(name);
    }
    CVideoSourceClip* getClipObj() { return &m_clips; }

    // The HDR metadata record of the incoming signal.
    static constexpr size_t kHdrInfoSize = 40;
    std::array<uint8_t, kHdrInfoSize> GetHdrInfo() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hdr;
    }
    void SetHdrInfo(const std::array<uint8_t, kHdrInfoSize>& hdr) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hdr = hdr;
    }
    // The EDID settings the input presents to its source.
    tagSVibVideoEDID getVideoEDID() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_edid;
    }
    void setVideoEDID(const tagSVibVideoEDID& edid) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_edid = edid;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_signalInfo;
    std::string m_defaultName;
    tagSVibVideoEDID m_edid;
    std::array<uint8_t, kHdrInfoSize> m_hdr{};
    CVideoSourceClip m_clips;
};
