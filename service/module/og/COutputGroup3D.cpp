#include "module/og/COutputGroup3D.h"

tagSOG3DParamToFpga COutputGroup3D::get3DParamToFpga() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_param;
}

void COutputGroup3D::set3DParamToFpga(const tagSOG3DParamToFpga& param) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_param = param;
}

bool COutputGroup3D::getSignalLayer3DClip(uint8_t layerIdx, SVibVideoMultiClip& clip) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clips.find(layerIdx);
    if (it == m_clips.end()) {
        return false;
    }
    clip = it->second;
    return true;
}

void COutputGroup3D::setSignalLayer3DClip(uint8_t layerIdx, const SVibVideoMultiClip& clip) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clips[layerIdx] = clip;
}
