#include "module/og/osd/COutputGroupOsd.h"

std::set<SOsdId> COutputGroupOsdSet::getEnabledOsd(uint8_t type) const {
    if (type != m_type) {
        return {};
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled;
}

void COutputGroupOsdSet::setOsdEnabled(SOsdId id, bool enabled) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (enabled) {
        m_enabled.insert(id);
    } else {
        m_enabled.erase(id);
    }
}
