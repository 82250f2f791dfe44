#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "module/base/upgrade/FirmwarePack.h"
#include "runtime/worker/CBaseEvent.h"

// A firmware upgrade of a list of chips with one pack. The writer that runs it belongs to the
// upgrade machinery; the slot cards only create the events and learn when they are done.
class CFwUpgradeBase : public CBaseEvent {
  public:
    CFwUpgradeBase(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* pack, uint16_t param,
                   const tagSInterface& iface, CEventCreator* creator)
        : CBaseEvent(APP_EVENT_UPGRADE, creator),
          m_targets(std::move(targets)),
          m_pack(pack),
          m_param(param),
          m_interface(iface) {}

    std::vector<SRkUpgradeProcessor> GetUpgradeProcessor() const { return m_targets; }
    tagSFirmwarePack* getPack() const { return m_pack; }
    uint16_t getParam() const { return m_param; }
    const tagSInterface& getInterface() const { return m_interface; }
    void updateUpgradeTime(uint32_t seconds) { m_upgradeTime = seconds; }
    uint32_t getUpgradeTime() const { return m_upgradeTime; }

  private:
    std::vector<SRkUpgradeProcessor> m_targets;
    tagSFirmwarePack* m_pack;
    uint16_t m_param;
    tagSInterface m_interface;
    uint32_t m_upgradeTime = 0;
};

class CUpgradeManager {
  public:
    // The event that will write the pack into the targets' chip flash; the creator is told when
    // it is done.
    static std::shared_ptr<CFwUpgradeBase> createUpgradeEvent(const std::vector<SRkUpgradeProcessor>& targets,
                                                              tagSFirmwarePack* pack, uint16_t param,
                                                              tagSInterface& iface, CEventCreator* creator) {
        return std::make_shared<CFwUpgradeBase>(targets, pack, param, iface, creator);
    }
};
