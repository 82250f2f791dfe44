#include "module/og/COutputGroup.h"

bool COutputGroupFreqMult::UpdateAutoFreqMultInfo(tagUAutoFreqMultInfo info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_auto.value == info.value) {
        return false;
    }
    m_auto = info;
    return true;
}

tagSFreqMultInfo COutputGroupFreqMult::getFreqMultInfo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

void COutputGroupFreqMult::setFreqMultInfo(tagSFreqMultInfo info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_info = std::move(info);
}

tagUAutoFreqMultInfo COutputGroupFreqMult::getAutoFreqMultInfo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_auto;
}

COutputGroup::COutputGroup(SScreenGroupId idx)
    : m_idx(idx), m_realTime(this), m_outputPort(idx), m_osdVideo(this) {}

uint64_t COutputGroup::GetOGCanvasSizeToFpga() const {
    constexpr unsigned kHeightShift = 32;
    const tagSOGCanvas canvas = m_layer.getCanvas();
    return static_cast<uint64_t>(canvas.width) | static_cast<uint64_t>(canvas.height) << kHeightShift;
}

std::shared_ptr<COutputGroup> COutputGroupManger::getOutputGroup(SScreenGroupId idx) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_groups.find(idx.getValue());
    return it == m_groups.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<COutputGroup>> COutputGroupManger::getVectorOutputGroup() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<COutputGroup>> out;
    for (const auto& kv : m_groups) {
        out.push_back(kv.second);
    }
    return out;
}

std::shared_ptr<COutputGroup> COutputGroupManger::createOutputGroup(SScreenGroupId idx) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& g = m_groups[idx.getValue()];
    if (!g) {
        g = std::make_shared<COutputGroup>(idx);
    }
    return g;
}

void COutputGroupManger::DeleteAllOutputGroup() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groups.clear();
}

std::shared_ptr<COutputGroup> COutputGroupManger::getCurrentOutputGroup() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_current) {
        return nullptr;
    }
    auto it = m_groups.find(*m_current);
    return it == m_groups.end() ? nullptr : it->second;
}

void COutputGroupManger::setCurrentOutputGroup(SScreenGroupId idx) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = idx.getValue();
}
