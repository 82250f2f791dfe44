#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/frame/SFrameWrapper.h"
#include "module/base/upgrade/FirmwarePack.h"
#include "runtime/worker/CBaseEvent.h"

// A firmware upgrade of a list of chips with one pack. The writer that runs it belongs to the
// upgrade machinery; the slot cards only create the events and learn when they are done.
class CFwUpgradeBase : public CBaseEvent {
  public:
    // Time model of one upgrade (milliseconds, counts).
    static constexpr uint32_t kEraseBaseMs = 10000;
    static constexpr uint32_t kEraseBlockMs = 300;
    static constexpr uint32_t kEraseBlockSize = 65536;
    static constexpr uint32_t kVerifyWaitMs = 30000;
    static constexpr uint32_t kVerifyFpgaMs = 30000;
    static constexpr uint32_t kVerifyOtherMs = 60000;
    static constexpr uint32_t kVerifyExtraMs = 3000;
    static constexpr uint32_t kWriteChunkSize = 256;
    static constexpr uint32_t kWriteIntervalMs = 6;
    static constexpr uint32_t kArmWriteIntervalMs = 56;
    static constexpr uint32_t kCentralControlWriteIntervalMs = 200;
    static constexpr uint32_t kIpInputWriteIntervalMs = 10;
    static constexpr uint32_t kClosingMs = 1000;

    CFwUpgradeBase(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* pack, uint16_t param,
                   const tagSInterface& iface, CEventCreator* creator)
        : CBaseEvent(APP_EVENT_UPGRADE, creator),
          m_targets(std::move(targets)),
          m_pack(pack),
          m_param(param),
          m_interface(iface) {}

    std::vector<SRkUpgradeProcessor> GetUpgradeProcessor() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_targets;
    }
    void SetUpgradeProcessor(std::vector<SRkUpgradeProcessor> targets) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_targets = std::move(targets);
    }
    // Whether one of the targets is the front panel (its serial link then carries only upgrade
    // frames).
    bool isUpgradingFontPanel() const;
    tagSFirmwarePack* getPack() const { return m_pack; }
    uint16_t getParam() const { return m_param; }
    const tagSInterface& getInterface() const { return m_interface; }
    // Resets the time model for an image of `length` bytes (the pack's data length when the event
    // has a pack).
    void updateUpgradeTime(uint32_t length);
    uint32_t getUpgradeTime() const { return m_totalTimeMs.load(); }
    // Estimated milliseconds left.
    int64_t getRemainTime() const { return m_remainTimeMs.load(); }
    void setRemainTime(int64_t ms) { m_remainTimeMs = ms; }

  private:
    mutable std::mutex m_mutex;
    std::vector<SRkUpgradeProcessor> m_targets;
    tagSFirmwarePack* m_pack;
    uint16_t m_param;
    tagSInterface m_interface;
    std::atomic<uint32_t> m_totalTimeMs{0};
    std::atomic<int64_t> m_remainTimeMs{0};
};
