#include "module/og/outputPort/COutputGroupOutPort.h"

#include <algorithm>

#include "module/subBoard/base/CSubBoardDirectory.h"

std::vector<tagSOGOutputPortArea> COutputGroupOutPort::getOutputPortAreas() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_areas;
}

void COutputGroupOutPort::setOutputPortAreas(std::vector<tagSOGOutputPortArea> areas) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_areas = std::move(areas);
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
