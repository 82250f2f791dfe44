#include "module/subBoard/IO/output/CNetportSimulator.h"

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
