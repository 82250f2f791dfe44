#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// The video an input port carries. Only its signal information is here so far.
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

  private:
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_signalInfo;
};
