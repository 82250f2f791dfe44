#include "utils/state/CDataStateMachine.h"

CDataStateMachine::CDataStateMachine(std::map<uint16_t, std::function<void()>>&& actions)
    : m_actions(std::move(actions)) {}

void CDataStateMachine::addDataState(uint16_t id) {
    m_pending.insert(id);
}

void CDataStateMachine::addDataState(uint16_t id, const std::vector<uint32_t>& elementIds) {
    m_pending.insert(id);
    m_changedElements[id] = elementIds;
}

std::vector<uint32_t> CDataStateMachine::getChangedDataIds(uint16_t id) const {
    auto it = m_changedElements.find(id);
    return it == m_changedElements.end() ? std::vector<uint32_t>{} : it->second;
}

void CDataStateMachine::removeDataState(uint16_t id) {
    m_pending.erase(id);
    m_changedElements.erase(id);
}

uint16_t CDataStateMachine::getHighestPriorityDataState() const {
    return m_pending.empty() ? 0 : *m_pending.begin();
}

void CDataStateMachine::start() {
    while (!m_pending.empty()) {
        uint16_t id = getHighestPriorityDataState();
        auto it = m_actions.find(id);
        if (it != m_actions.end()) {
            it->second();
        }
        removeDataState(id);
    }
}

void CDataStateMachine::stop() {
    m_pending.clear();
    m_changedElements.clear();
}
