#include "module/subBoard/IO/output/CNetportSimulator.h"

#include <algorithm>
#include <mutex>

bool CNetportSimulator::SetPortInfo(const SFobNetportOrNobInfoData& info) {
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    const bool changed = m_info.nextPortType != info.nextPortType || m_info.nextPortCnt != info.nextPortCnt ||
                         m_info.speed != info.speed || m_info.flag != info.flag;
    m_info = info;
    return changed;
}

uint64_t CNetportSimulator::GetPortInfo() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return static_cast<uint64_t>(m_info.nextPortType) | static_cast<uint64_t>(m_info.nextPortCnt) << 8 |
           static_cast<uint64_t>(m_info.speed) << 16 | static_cast<uint64_t>(m_info.flag) << 24 |
           static_cast<uint64_t>(m_info.reserved) << 32;
}

uint8_t CNetportSimulator::GetPortSpeed() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_info.speed;
}

uint8_t CNetportSimulator::GetBackup() const {
    constexpr unsigned kBackupBit = 25;
    return static_cast<uint8_t>((GetPortInfo() >> kBackupBit) & 1u);
}

std::vector<uint8_t> CNetportSimulator::getComplexLayout() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_complexLayout;
}

void CNetportSimulator::setComplexLayout(const std::vector<uint8_t>& record) {
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    std::fill(m_complexLayout.begin(), m_complexLayout.end(), 0);
    std::copy_n(record.begin(), std::min(record.size(), kComplexLayoutSize), m_complexLayout.begin());
}
