#include "module/subBoard/IO/output/COutputPortSimulator.h"

#include <mutex>

#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

bool COutputPortSimulator::SetGlobalPortIdx(SGlobalPort idx) {
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    if (m_globalPortIdx == idx) {
        return false;
    }
    m_globalPortIdx = idx;
    return true;
}

SGlobalPort COutputPortSimulator::GetGlobalPortIdx() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_globalPortIdx;
}

uint8_t COutputPortSimulator::GetDisable() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_disable;
}

void COutputPortSimulator::SetDisable(uint8_t disable) {
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    m_disable = disable != 0 ? 1 : 0;
}

tagSOutputPortArea COutputPortSimulator::GetFobOrNobOutputPortArea() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_area;
}

void COutputPortSimulator::SetFobOrNobOutputPortArea(const tagSOutputPortArea& area) {
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    m_area = area;
}

void COutputPortSimulator::setOutputGroupIdx(std::optional<SScreenGroupId> idx) {
    std::unique_lock<std::shared_mutex> lock(m_portLock);
    if (m_group == idx) {
        return;
    }
    if (m_group) {
        m_lastGroup = m_group;
    }
    m_group = idx;
}

std::optional<SScreenGroupId> COutputPortSimulator::getOutputGroupIdx() const {
    std::shared_lock<std::shared_mutex> lock(m_portLock);
    return m_group;
}

std::shared_ptr<COutputGroup> COutputPortSimulator::lookUpGroup(std::optional<SScreenGroupId> idx) {
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
    if (!idx || groups == nullptr) {
        return nullptr;
    }
    return groups->getOutputGroup(*idx);
}

std::shared_ptr<COutputGroup> COutputPortSimulator::getOutputGroup() const {
    std::optional<SScreenGroupId> idx;
    {
        std::shared_lock<std::shared_mutex> lock(m_portLock);
        idx = m_group;
    }
    // The manager has its own lock: not under ours.
    return lookUpGroup(idx);
}

std::shared_ptr<COutputGroup> COutputPortSimulator::getLastOutputGroup() const {
    std::optional<SScreenGroupId> idx;
    {
        std::shared_lock<std::shared_mutex> lock(m_portLock);
        idx = m_lastGroup;
    }
    return lookUpGroup(idx);
}
