#include "module/og/OutputGroupVirtualPixel.h"

uint16_t OutputGroupVirtualPixel::GetVirtualPixelInfo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

void OutputGroupVirtualPixel::SetVirtualPixelInfo(uint16_t info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_info = info;
}

tagSOutputPortArea OutputGroupVirtualPixel::calVirtualPixelNetArea_fix(uint16_t /*info*/,
                                                                       const tagSOutputPortArea& rect,
                                                                       bool /*limit*/, int32_t /*areaX*/,
                                                                       int32_t /*areaY*/) {
    // \todo the virtual-pixel statuses 1 to 3 scale the rectangle; real pixels keep it.
    return rect;
}

void OutputGroupVirtualPixel::realToVirtualConnect(uint8_t /*mode*/, uint8_t /*a*/, uint8_t /*b*/,
                                                   uint8_t /*c*/, int32_t /*x*/, int32_t /*y*/,
                                                   uint8_t* /*block*/) {
    // \todo the virtual-pixel statuses rewrite the block's big-endian positions; real pixels keep it.
}
