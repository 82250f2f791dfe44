#include "module/subBoard/IO/serdes/CBaseSerdes.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/base/CSubBoardSimulator.h"

InputSerdesItems CBaseInputSerdes::getSerdeItems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items;
}

InputSerdesItems CBaseInputSerdes::getbackSerdeItems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_backItems;
}

bool CBaseInputSerdes::setSerdesItems(const InputSerdesItems& items) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items = items;
    return true;
}

bool CBaseInputSerdes::setbackSerdeItems(const InputSerdesItems& items) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_backItems = items;
    return true;
}

CBaseOutputSerdes::Mapping CBaseOutputSerdes::getLogicFadeOutputSerdes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_fadeOutput, m_fadeInput};
}

CBaseOutputSerdes::Mapping CBaseOutputSerdes::getLogicNowOutputSerdes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_nowOutput, m_nowInput};
}

namespace {
InputSerdesItems portItems(CInputPortSimulator* port) {
    CBaseInputSerdes* serdes = port->getInSerdesHandle();
    return serdes ? serdes->getSerdeItems() : InputSerdesItems{};
}
}  // namespace

OutputSerdesItems CBaseOutputSerdes::getLogicFadeOutputSerdesByPort(CInputPortSimulator* port) {
    OutputSerdesItems out;
    if (port == nullptr) {
        return out;
    }
    Mapping fade = getLogicFadeOutputSerdes();
    const size_t n = std::min(fade.first.size(), fade.second.size());
    for (size_t i = 0; i < n; ++i) {
        for (const auto& item : portItems(port)) {
            if (fade.first[i] && fade.first[i]->getLinkedInput() == item) {
                out.push_back(fade.first[i]);
            }
        }
    }
    return out;
}

OutputSerdesItems CBaseOutputSerdes::getLogicNowOutputSerdesByPort(CInputPortSimulator* port) {
    OutputSerdesItems out;
    if (port == nullptr) {
        spdlog::warn("CBaseOutputSerdes::getLogicNowOutputSerdes input_port == nullptr");
        return out;
    }
    Mapping now = getLogicNowOutputSerdes();
    const size_t n = std::min(now.first.size(), now.second.size());
    for (size_t i = 0; i < n; ++i) {
        for (const auto& item : portItems(port)) {
            if (now.second[i] == item) {
                out.push_back(now.first[i]);
            }
        }
    }
    if (out.empty()) {
        CSubBoardSimulator* board = port->getBoard();
        spdlog::warn("CBaseOutputSerdes::getLogicNowOutputSerdes no link slot{} board{} port{}",
                     board ? board->GetSlot() : 0, board ? static_cast<int>(board->GetBoardType()) : 0,
                     port->GetPortIdxToBoard());
    }
    return out;
}

void CBaseOutputSerdes::clearFadeInputSerdes() {
    for (auto& in : m_fadeInput) {
        in.reset();
    }
    for (auto& o : m_fadeOutput) {
        if (o) {
            o->setLinkedInput(nullptr);
        }
    }
}

void CBaseOutputSerdes::clearNowInputSerdes() {
    for (auto& in : m_nowInput) {
        in.reset();
    }
    for (auto& o : m_nowOutput) {
        if (o) {
            o->setLinkedInput(nullptr);
        }
    }
}

std::vector<CInputPortSimulator*> CBaseOutputSerdes::inputPortSortBySerdesCnt(
    std::vector<CInputPortSimulator*> ports) {
    ports.erase(std::remove(ports.begin(), ports.end(), nullptr), ports.end());
    std::sort(ports.begin(), ports.end(), [](CInputPortSimulator* a, CInputPortSimulator* b) {
        return portItems(a).size() > portItems(b).size();
    });
    return ports;
}

std::vector<InputSerdesItems> CBaseOutputSerdes::cognateGrouping(const InputSerdesItems& items) {
    std::vector<InputSerdesItems> groups;
    InputSerdesItems open;
    auto portOf = [](const std::shared_ptr<CBaseInputSerdesItem>& i) {
        return i ? i->getInputPort() : static_cast<CInputPortSimulator*>(nullptr);
    };
    auto sameGroup = [&](const std::shared_ptr<CBaseInputSerdesItem>& a,
                         const std::shared_ptr<CBaseInputSerdesItem>& b) {
        // An empty item and a present one differ; two empty items are alike.
        if (!a || !b) {
            return !a && !b;
        }
        return portOf(a) == portOf(b);
    };
    for (const auto& item : items) {
        if (!open.empty() && !sameGroup(open.front(), item)) {
            groups.push_back(open);
            open.clear();
        }
        open.push_back(item);
    }
    if (!open.empty()) {
        groups.push_back(open);
    }
    return groups;
}
