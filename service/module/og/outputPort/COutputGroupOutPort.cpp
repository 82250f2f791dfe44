#include "module/og/outputPort/COutputGroupOutPort.h"

#include <algorithm>

#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputPortSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

namespace {
COutputPortSimulator* areaPort(const tagSOGOutputPortArea& area) {
    auto* board = dynamic_cast<CIOBoardSimluator*>(
        subBoardDirectory::find(area.board.slot, area.board.boardType, false));
    return board != nullptr ? board->getPortSimulator<COutputPortSimulator*>(area.portIdx) : nullptr;
}

void addOnce(std::vector<SBoard>& keys, const SBoard& key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        keys.push_back(key);
    }
}
}  // namespace

std::vector<tagSOGOutputPortArea> COutputGroupOutPort::getOutputPortAreas() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_areas;
}

void COutputGroupOutPort::setOutputPortAreas(std::vector<tagSOGOutputPortArea> areas) {
    std::vector<tagSOGOutputPortArea> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old = m_areas;
        for (const auto& area : old) {
            addOnce(m_lastBoards, area.board);
        }
        m_areas = areas;
    }
    // The board lookups take the device model's lock: not under ours.
    for (const auto& area : old) {
        if (COutputPortSimulator* port = areaPort(area)) {
            port->setOutputGroupIdx(std::nullopt);
        }
    }
    for (const auto& area : areas) {
        if (COutputPortSimulator* port = areaPort(area)) {
            port->setOutputGroupIdx(m_owner);
            port->SetFobOrNobOutputPortArea({static_cast<int32_t>(area.rect.x),
                                             static_cast<int32_t>(area.rect.y), area.rect.width,
                                             area.rect.height});
        }
    }
}

std::vector<SBoard> COutputGroupOutPort::getLastOutputBoardKeys() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastBoards;
}

void COutputGroupOutPort::clearLastRemovePortAreas() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastBoards.clear();
}

std::set<COutputBoardSimulator*> COutputGroupOutPort::getOutputBoards() const {
    std::set<COutputBoardSimulator*> out;
    for (const auto& key : getOutputBoardKeys()) {
        if (auto* board = dynamic_cast<COutputBoardSimulator*>(
                subBoardDirectory::find(key.slot, key.boardType, true))) {
            out.insert(board);
        }
    }
    return out;
}

uint16_t COutputGroupOutPort::getOutputPortCnt() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<uint16_t>(std::min<size_t>(m_areas.size(), UINT16_MAX));
}

std::vector<SBoard> COutputGroupOutPort::getOutputBoardKeys() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<SBoard> out;
    for (const auto& area : m_areas) {
        if (std::find(out.begin(), out.end(), area.board) == out.end()) {
            out.push_back(area.board);
        }
    }
    return out;
}

void COutputGroupOutPort::updateOutputArea() {
    // The board lookups take the device model's lock: not under ours.
    const std::vector<SBoard> keys = getOutputBoardKeys();
    std::map<SBoard, bool> present;
    for (const auto& key : keys) {
        present[key] = subBoardDirectory::find(key.slot, key.boardType, true) != nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& area : m_areas) {
        auto it = present.find(area.board);
        area.valid = it != present.end() && it->second;
    }
}

void COutputGroupOutPort::updateAllParams() {
    updateOutputArea();
    calOutBoardLoadInfo();
}

void COutputGroupOutPort::calOutBoardLoadInfo() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boardLoad.clear();
    for (const auto& area : m_areas) {
        if (area.valid) {
            m_boardLoad[area.board] += static_cast<uint64_t>(area.rect.width) * area.rect.height;
        }
    }
}

std::map<SBoard, uint64_t> COutputGroupOutPort::getOutBoardLoadInfo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boardLoad;
}
