#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"

// An SDI output card: its timing comes from its port configuration and its own SDI timing table
// rather than from EDID settings.
class CSDIOutputBoardSimulator : public CVideoOutputBoardSimulator {
  public:
    using CVideoOutputBoardSimulator::CVideoOutputBoardSimulator;

    // Fields of the port configuration.
    static constexpr unsigned kFrameRateShift = 32;    // first word: frame rate × 100
    static constexpr unsigned kColourSpaceShift = 54;  // second word
    static constexpr unsigned kColourDepthShift = 48;  // second word
    static constexpr unsigned kStandardShift = 32;     // second word

    std::array<uint64_t, 2> getSDIPortConfig() const {
        std::lock_guard<std::mutex> lock(m_sdiMutex);
        return m_config;
    }
    void setSDIPortConfig(const std::array<uint64_t, 2>& config) {
        std::lock_guard<std::mutex> lock(m_sdiMutex);
        m_config = config;
    }
    uint16_t getFrameRate100() const {
        return static_cast<uint16_t>(getSDIPortConfig()[0] >> kFrameRateShift);
    }
    // Identifier of the current output timing (0: 720 × 480 interlaced).
    uint8_t getCurrTimingId() const { return m_timingId.load(); }
    void setCurrTimingId(uint8_t id) { m_timingId = id; }
    // Fills bytes 18-56 of the output-timing frame from the port configuration and the card's
    // SDI timing table.
    virtual void portConfigTo68FrameParam(uint8_t* data) const = 0;

  private:
    mutable std::mutex m_sdiMutex;
    std::array<uint64_t, 2> m_config{};
    std::atomic<uint8_t> m_timingId{0};
};
