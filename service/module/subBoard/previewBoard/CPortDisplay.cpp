#include "module/subBoard/previewBoard/CPortDisplay.h"

namespace previewboard {

void CPortDisplay::setDisplayModeInfo(const SDisplayModeInfo& info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = info;
}

SDisplayModeInfo CPortDisplay::getDisplayModeInfo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode;
}

void CPortDisplay::generateSinglePageModeLayers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_singlePageLayouts;
}

uint32_t CPortDisplay::getSinglePageLayouts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_singlePageLayouts;
}

}  // namespace previewboard
