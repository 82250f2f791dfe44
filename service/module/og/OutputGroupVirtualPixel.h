#pragma once

#include <cstdint>
#include <mutex>

#include "module/subBoard/IO/output/COutputPortSimulator.h"

// The group's virtual-pixel settings: status in the low byte, the trace and offset flags above.
// Status 0 (real pixels) leaves areas and layout blocks as they are; the conversions of the other
// statuses come with the virtual-pixel feature.
class OutputGroupVirtualPixel {
  public:
    uint16_t GetVirtualPixelInfo() const;
    void SetVirtualPixelInfo(uint16_t info);

    // A port rectangle as the FPGA takes it in the group's virtual-pixel mode.
    static tagSOutputPortArea calVirtualPixelNetArea_fix(uint16_t info, const tagSOutputPortArea& rect,
                                                         bool limit, int32_t areaX, int32_t areaY);
    // Rewrites a receiving-card layout block in place for the virtual-pixel mode.
    static void realToVirtualConnect(uint8_t mode, uint8_t a, uint8_t b, uint8_t c, int32_t x, int32_t y,
                                     uint8_t* block);

  private:
    mutable std::mutex m_mutex;
    uint16_t m_info = 0;
};
