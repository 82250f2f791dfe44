#include "module/subBoard/IO/output/COutputPortSimulator.h"

#include <mutex>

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
