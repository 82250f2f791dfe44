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

std::vector<uint8_t> COutputGroupColor::GetOGColorTemperature() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_colorTemperature;
}

void COutputGroupColor::setOGColorTemperature(std::vector<uint8_t> record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_colorTemperature = std::move(record);
}

uint8_t COutputGroupColor::GetOGBright() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bright;
}

void COutputGroupColor::setOGBright(uint8_t bright) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bright = bright;
}

int32_t COutputGroupColor::SetOGAutoBright(uint8_t enable, uint8_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_autoEnable == enable && m_autoValue == value) {
        return 0;
    }
    m_autoEnable = enable;
    m_autoValue = value;
    return 1;
}

void COutputGroupColor::SetOGAutoBrightEnable(uint8_t enable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_autoEnable = enable;
}

uint8_t COutputGroupColor::getAutoBrightEnable() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_autoEnable;
}

uint8_t COutputGroupColor::getAutoBrightValue() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_autoValue;
}

void COutputGroupColor::paramChangeNotify(uint16_t, uint32_t) {
    ++m_notifies;
}

bool COutputGroupRealTimeParam::updateBackupWorkMode() {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool backup = false;
    for (bool f : m_flags) {
        backup = backup || f;
    }
    if (backup == m_backupWork) {
        return false;
    }
    m_backupWork = backup;
    return true;
}

void COutputGroupRealTimeParam::setBackupBoardFlags(const std::vector<bool>& flags) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flags = flags;
}

COutputGroup::COutputGroup(SScreenGroupId idx) : m_idx(idx), m_realTime(this), m_osdVideo(this) {}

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
