#include "module/base/upgrade/CUpgradeManager.h"

#include <algorithm>
#include <array>
#include <set>

#include <spdlog/spdlog.h>

#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "runtime/app/CCenterManager.h"

namespace {

constexpr uint8_t kMainBoardType = 240;
constexpr uint8_t kBackBoardType = 241;
constexpr uint8_t kFanCtrlBoardType = 251;
constexpr uint8_t kArmChip = 2;
// The main board's third ARM is upgraded alone.
constexpr uint8_t kLoneMainArmIdx = 2;

bool isLoneMainArm(const SRkUpgradeProcessor& t) {
    return t.boardType == kMainBoardType && t.programType == kArmChip && t.programIdx == kLoneMainArmIdx;
}

CSubBoardSimulator* presentBoard(uint32_t slot, uint8_t type) {
    return subBoardDirectory::find(static_cast<uint16_t>(slot), static_cast<ESubBoardID>(type), true);
}

}  // namespace

std::unique_ptr<CUpgradeManager> CUpgradeManager::makeForecast() {
    auto m = std::make_unique<CUpgradeManager>();
    m->m_forecastOnly = true;
    return m;
}

std::vector<std::pair<uint32_t, uint32_t>> CUpgradeManager::boardTimes(
    const std::vector<std::shared_ptr<CFwUpgradeBase>>& list) {
    std::vector<std::pair<uint32_t, int64_t>> ms;
    for (const auto& up : list) {
        auto targets = up->GetUpgradeProcessor();
        if (targets.empty()) {
            continue;
        }
        const uint32_t slot = targets.front().slot;
        std::vector<std::shared_ptr<CFwUpgradeBase>> events;
        if (m_forecastOnly) {
            events = m_forecastBoardEvents[slot];
        } else if (CSubBoardSimulator* board = presentBoard(slot, targets.front().boardType)) {
            events = board->getChipUpgradeEvents();
        } else {
            continue;
        }
        int64_t total = 0;
        for (const auto& e : events) {
            if (e) {
                total += e->getRemainTime();
            }
        }
        auto it = std::find_if(ms.begin(), ms.end(), [&](const auto& p) { return p.first == slot; });
        if (it != ms.end()) {
            it->second = total;
        } else {
            ms.emplace_back(slot, total);
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [slot, total] : ms) {
        const int64_t seconds = total / 1000;
        out.emplace_back(slot, seconds > 0 ? static_cast<uint32_t>(seconds) : 0u);
    }
    return out;
}

std::shared_ptr<CFwUpgradeBase> CUpgradeManager::createUpgradeEvent(
    const std::vector<SRkUpgradeProcessor>& targets, tagSFirmwarePack* pack, uint16_t param,
    tagSInterface& iface, CEventCreator* creator) {
    if (targets.empty()) {
        return nullptr;
    }
    return std::make_shared<CFwUpgradeBase>(targets, pack, param, iface, creator);
}

void CUpgradeManager::setCmdSouce(uint16_t cmdId, const tagSInterface& iface) {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    m_cmdId = cmdId;
    m_interface = iface;
}

int32_t CUpgradeManager::priorityKey(const SRkUpgradeProcessor& t) {
    if (t.boardType == kMainBoardType && t.programType == kArmChip && t.programIdx.getValue() <= 1) {
        return 255;
    }
    if (t.programType == kArmChip) {
        return 254;
    }
    if (t.boardType == kBackBoardType) {
        return 253;
    }
    return 10 - static_cast<int32_t>(t.allChipIdx.getValue());
}

void CUpgradeManager::clearUpgradeQueues() {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    m_tobeUpgradeMap.clear();
    m_upgradeingList.clear();
}

void CUpgradeManager::createFwUpgrade(const std::vector<SRkUpgradeProcessor>& targets, tagSInterface& iface) {
    uint16_t cmdId = 0;
    {
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        m_upgradeDones.clear();
        m_tobeUpgradeMap.clear();
        m_forecastBoardEvents.clear();
        cmdId = m_cmdId;
    }
    std::vector<std::pair<uint32_t, uint8_t>> pairs;
    for (const auto& t : targets) {
        auto key = std::make_pair(t.slot, t.boardType);
        if (std::find(pairs.begin(), pairs.end(), key) == pairs.end()) {
            pairs.push_back(key);
        }
    }
    std::vector<CSubBoardSimulator::SUpgradeItem> items;
    for (const auto& [slot, type] : pairs) {
        CSubBoardSimulator* board = presentBoard(slot, type);
        if (board == nullptr) {
            continue;
        }
        auto created = m_forecastOnly ? board->previewChipUpgradeEvents(targets, cmdId, iface, this)
                                      : board->creatChipUpgradeEvent(targets, cmdId, iface, this);
        for (auto& item : created) {
            if (item.event) {
                item.event->updateUpgradeTime(0);
                items.push_back(item);
                if (m_forecastOnly) {
                    m_forecastBoardEvents[slot].push_back(item.event);
                }
            }
        }
    }
    spdlog::info("CUpgradeManager::createFwUpgrade items {}", items.size());
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    for (const auto& item : items) {
        m_tobeUpgradeMap[priorityKey(item.target)].push_back(item.event);
    }
}

void CUpgradeManager::preAddUpgradeEvent() {
    for (size_t i = 0; i < kParallelUpgrades; ++i) {
        startAUpgradeThread();
    }
}

bool CUpgradeManager::startAUpgradeThread() {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    bool started = false;
    // The emptied entry goes only after the walk: an erased entry must not be stepped over.
    for (auto it = m_tobeUpgradeMap.begin(); it != m_tobeUpgradeMap.end() && !started; ++it) {
        auto& list = it->second;
        for (auto e = list.begin(); e != list.end(); ++e) {
            if (addUpgradeEventLocked(*e)) {
                list.erase(e);
                started = true;
                break;
            }
        }
        if (started && list.empty()) {
            m_tobeUpgradeMap.erase(it);
            break;
        }
    }
    if (!m_upgradeingList.empty() || !m_tobeUpgradeMap.empty()) {
        ++m_scheduleCount;
    }
    return started;
}

bool CUpgradeManager::isFontPanelUpgrading() const {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    if (!isUpgrading()) {
        return false;
    }
    for (const auto& running : m_upgradeingList) {
        if (running && running->isUpgradingFontPanel()) {
            return true;
        }
    }
    return false;
}

bool CUpgradeManager::addUpgradeEvent(const std::shared_ptr<CFwUpgradeBase>& event) {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    return addUpgradeEventLocked(event);
}

bool CUpgradeManager::addUpgradeEventLocked(const std::shared_ptr<CFwUpgradeBase>& event) {
    if (!event) {
        return false;
    }
    const auto targets = event->GetUpgradeProcessor();
    if (targets.empty()) {
        return false;
    }
    const SRkUpgradeProcessor& first = targets.front();
    const bool anyRunning = !m_upgradeingList.empty();
    if (anyRunning && (isLoneMainArm(first) || first.boardType == kFanCtrlBoardType)) {
        return false;
    }
    if (m_upgradeingList.size() >= kParallelUpgrades) {
        return false;
    }
    for (const auto& running : m_upgradeingList) {
        const auto r = running->GetUpgradeProcessor();
        if (r.empty()) {
            continue;
        }
        if (isLoneMainArm(r.front()) || r.front().slot == first.slot ||
            r.front().boardType == kFanCtrlBoardType) {
            return false;
        }
    }
    m_upgradeStarted = true;
    m_upgradeingList.push_back(event);
    // The writers that run the upgraders come with the upgrade machinery; a queue built for the
    // time forecast (running off) never reaches them.
    spdlog::info("CUpgradeManager::addUpgradeEvent running {} run {}", m_upgradeingList.size(),
                 m_runUpgrade.load());
    return true;
}

std::vector<std::shared_ptr<CFwUpgradeBase>> CUpgradeManager::getTobeUpgradeList() const {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    std::vector<std::shared_ptr<CFwUpgradeBase>> out;
    std::set<CFwUpgradeBase*> seen;
    for (const auto& [key, list] : m_tobeUpgradeMap) {
        for (const auto& e : list) {
            if (seen.insert(e.get()).second) {
                out.push_back(e);
            }
        }
    }
    return out;
}

std::vector<std::shared_ptr<CFwUpgradeBase>> CUpgradeManager::getUpgradeingList() const {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    std::vector<std::shared_ptr<CFwUpgradeBase>> out;
    std::set<CFwUpgradeBase*> seen;
    for (const auto& e : m_upgradeingList) {
        if (seen.insert(e.get()).second) {
            out.push_back(e);
        }
    }
    return out;
}

uint32_t CUpgradeManager::CalculateActualRemainTime() {
    auto waiting = boardTimes(getTobeUpgradeList());
    const auto running = boardTimes(getUpgradeingList());
    std::array<uint32_t, kParallelUpgrades> lanes{};
    for (size_t i = 0; i < running.size() && i < kParallelUpgrades; ++i) {
        lanes[i] = running[i].second;
    }
    uint32_t ticks = 0;
    size_t next = 0;
    for (;;) {
        size_t idle = 0;
        for (size_t j = 0; j < kParallelUpgrades; ++j) {
            if (lanes[j] > 0) {
                --lanes[j];
            }
            if (lanes[j] == 0) {
                if (next >= waiting.size()) {
                    ++idle;
                } else {
                    lanes[j] = waiting[next++].second;
                    break;
                }
            }
        }
        if (idle == kParallelUpgrades) {
            break;
        }
        ++ticks;
    }
    spdlog::info("preCalculateRemainTime time{}", ticks);
    return ticks;
}

void CUpgradeManager::eventDone(std::shared_ptr<CBaseEvent> event) {
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    auto it = std::find_if(m_upgradeingList.begin(), m_upgradeingList.end(),
                           [&](const auto& e) { return e.get() == event.get(); });
    if (it != m_upgradeingList.end()) {
        m_upgradeDones.push_back(*it);
        m_upgradeingList.erase(it);
    }
    if (m_upgradeStarted && m_upgradeingList.empty() && m_tobeUpgradeMap.empty()) {
        m_upgradeStarted = false;
    }
}

CUpgradeManager* newCenterUpgradeManager() {
    return new CUpgradeManager();
}

void CCenterManager::SUpgradeManagerDeleter::operator()(CUpgradeManager* manager) const {
    delete manager;
}
