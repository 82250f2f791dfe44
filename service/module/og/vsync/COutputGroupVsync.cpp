#include "module/og/vsync/COutputGroupVsync.h"

bool COutputGroupVsync::CalCurrentVsync() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_current == m_reported) {
        return false;
    }
    m_reported = m_current;
    return true;
}

tagSOGVsyncInfo COutputGroupVsync::GetVsyncInfo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
}

void COutputGroupVsync::setVsyncInfo(const tagSOGVsyncInfo& info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = info;
}

bool COutputGroupVsync::updateBP_realEXTVsyncInfo(uint32_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_extVsync == value) {
        return false;
    }
    m_extVsync = value;
    return true;
}

uint32_t COutputGroupVsync::getBP_realEXTVsyncInfo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_extVsync;
}
