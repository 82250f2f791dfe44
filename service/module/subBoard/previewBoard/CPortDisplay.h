#pragma once

#include <cstdint>
#include <mutex>

namespace previewboard {

// Display mode of a preview output: the mode byte and its 16-bit value.
struct SDisplayModeInfo {
    uint8_t mode = 0;
    uint16_t value = 0;
};

// What one preview video output shows.
class CPortDisplay {
  public:
    void setDisplayModeInfo(const SDisplayModeInfo& info);
    SDisplayModeInfo getDisplayModeInfo() const;
    // Lays the output out as single pages of its current mode. The page layers are drawn with the
    // preview board's scene model; here the layout is only counted.
    void generateSinglePageModeLayers();
    uint32_t getSinglePageLayouts() const;

  private:
    mutable std::mutex m_mutex;
    SDisplayModeInfo m_mode;
    uint32_t m_singlePageLayouts = 0;
};

}  // namespace previewboard
