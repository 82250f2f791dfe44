#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "module/base/upgrade/CFwUpgradeBase.h"

// The firmware-upgrade queue: the upgraders waiting (by priority key) and those running. Only the
// queue building, the first starts and the time estimate are here; the writers that run the
// upgraders come with the upgrade machinery.
class CUpgradeManager : public CEventCreator {
  public:
    // Upgraders that may run at once.
    static constexpr size_t kParallelUpgrades = 32;

    CUpgradeManager() = default;
    // A forecast-only manager: it builds its queue from the boards' would-be upgrade events and
    // never touches the boards' own upgrade lists (used while a real upgrade runs).
    static std::unique_ptr<CUpgradeManager> makeForecast();

    // The event that will write the pack into the targets' chip flash; the creator is told when
    // it is done.
    static std::shared_ptr<CFwUpgradeBase> createUpgradeEvent(const std::vector<SRkUpgradeProcessor>& targets,
                                                              tagSFirmwarePack* pack, uint16_t param,
                                                              tagSInterface& iface, CEventCreator* creator);

    void setRunUpgrade(bool run) { m_runUpgrade = run; }
    bool getRunUpgrade() const { return m_runUpgrade.load(); }
    void setUpgradeStarted(bool started) { m_upgradeStarted = started; }
    bool isUpgrading() const { return m_upgradeStarted.load(); }
    // True while a run is in progress and one of its running upgraders writes the front panel.
    bool isFontPanelUpgrading() const;
    void setCmdSouce(uint16_t cmdId, const tagSInterface& iface);

    // Empties the waiting and running upgraders (a firmware run starts from empty queues).
    void clearUpgradeQueues();
    // Builds the queue of a run from the boards' upgrade events for the targets.
    void createFwUpgrade(const std::vector<SRkUpgradeProcessor>& targets, tagSInterface& iface);
    // Up to 32 scheduling passes: moves queued upgraders into the running set.
    void preAddUpgradeEvent();
    bool startAUpgradeThread();
    bool addUpgradeEvent(const std::shared_ptr<CFwUpgradeBase>& event);
    // Seconds until the queued and running upgraders are done (a one-second step simulation over
    // the parallel lanes, fed with each board's expected time).
    uint32_t CalculateActualRemainTime();

    std::vector<std::shared_ptr<CFwUpgradeBase>> getTobeUpgradeList() const;
    std::vector<std::shared_ptr<CFwUpgradeBase>> getUpgradeingList() const;

    void eventDone(std::shared_ptr<CBaseEvent> event) override;

  private:
    static int32_t priorityKey(const SRkUpgradeProcessor& target);
    // Board times (slot, seconds) of a list of upgraders, in list order.
    std::vector<std::pair<uint32_t, uint32_t>> boardTimes(
        const std::vector<std::shared_ptr<CFwUpgradeBase>>& list);
    bool addUpgradeEventLocked(const std::shared_ptr<CFwUpgradeBase>& event);

    mutable std::mutex m_upgradeMutex;
    std::map<int32_t, std::vector<std::shared_ptr<CFwUpgradeBase>>> m_tobeUpgradeMap;
    std::vector<std::shared_ptr<CFwUpgradeBase>> m_upgradeingList;
    std::vector<std::shared_ptr<CFwUpgradeBase>> m_upgradeDones;
    std::atomic<bool> m_runUpgrade{false};
    std::atomic<bool> m_upgradeStarted{false};
    uint16_t m_cmdId = 0;
    tagSInterface m_interface{};
    uint32_t m_scheduleCount = 0;
    bool m_forecastOnly = false;
    // Forecast only: the would-be upgrade events per slot.
    std::map<uint32_t, std::vector<std::shared_ptr<CFwUpgradeBase>>> m_forecastBoardEvents;
};
