#include "module/og/COutputGroupIPC.h"

bool COutputGroupIPC::GetOGIPCLayerLayoutInfo(const tagSOGIPCLayerLayoutHeader& header,
                                              tagSOGRect& rect) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_layouts.find(header);
    if (it == m_layouts.end()) {
        return false;
    }
    rect = it->second;
    return true;
}

void COutputGroupIPC::setOGIPCLayerLayoutInfo(const tagSOGIPCLayerLayoutHeader& header,
                                              const tagSOGRect& rect) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_layouts[header] = rect;
}
