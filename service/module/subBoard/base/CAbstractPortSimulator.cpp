#include "module/subBoard/base/CAbstractPortSimulator.h"

#include <algorithm>
#include <mutex>

CAbstractPortSimulator::CAbstractPortSimulator(EVideoPortType type, SAllChipIdx chip, SFpgaChipPort chipPort,
                                               CSubBoardSimulator* board)
    : m_chipPort(chipPort), m_chipIdx(chip), m_portType(type), m_board(board) {}

CAbstractPortSimulator::~CAbstractPortSimulator() {
    for (CAbstractPortSimulator* p : m_subPorts) {
        delete p;
    }
    m_subPorts.clear();
}

bool CAbstractPortSimulator::setPortIdxToBoard(uint8_t idx) {
    if (m_portIdxToBoard == idx) {
        return false;
    }
    m_portIdxToBoard = idx;
    return true;
}

std::vector<CAbstractPortSimulator*> CAbstractPortSimulator::getSubPorts() const {
    std::shared_lock<std::shared_mutex> lock(m_subPortLock);
    return m_subPorts;
}

bool CAbstractPortSimulator::addSubPort(CAbstractPortSimulator* port) {
    std::unique_lock<std::shared_mutex> lock(m_subPortLock);
    if (std::find(m_subPorts.begin(), m_subPorts.end(), port) != m_subPorts.end()) {
        return false;
    }
    m_subPorts.push_back(port);
    return true;
}

bool CAbstractPortSimulator::sortByBoardIndex(std::vector<CAbstractPortSimulator*>& ports) {
    std::vector<CAbstractPortSimulator*> sorted = ports;
    std::sort(sorted.begin(), sorted.end(), [](CAbstractPortSimulator* a, CAbstractPortSimulator* b) {
        const uint8_t ia = a ? a->GetPortIdxToBoard() : 0;
        const uint8_t ib = b ? b->GetPortIdxToBoard() : 0;
        return ia < ib;
    });
    if (sorted == ports) {
        return false;
    }
    ports.swap(sorted);
    return true;
}

bool CAbstractPortSimulator::updateSubPortOrder() {
    bool changed = false;
    std::vector<CAbstractPortSimulator*> sorted = getSubPorts();
    if (sortByBoardIndex(sorted)) {
        std::unique_lock<std::shared_mutex> lock(m_subPortLock);
        m_subPorts = sorted;
        changed = true;
    }
    for (CAbstractPortSimulator* p : getSubPorts()) {
        if (p != nullptr && p->updateSubPortOrder()) {
            changed = true;
        }
    }
    return changed;
}
