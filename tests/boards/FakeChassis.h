#pragma once

#include <map>
#include <memory>
#include <vector>

#include "module/og/COutputGroup.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"

// A device model for the board tests: the boards it holds, a slot configuration, the frame
// counts per slot and the output groups.
class FakeChassis : public ISubBoardDirectory {
  public:
    explicit FakeChassis(const std::string& storeDir) : m_storeDir(storeDir) {
        subBoardDirectory::install(this);
    }
    ~FakeChassis() override {
        subBoardDirectory::install(nullptr);
        for (auto* b : m_boards) {
            delete b;
        }
    }
    std::vector<CSubBoardSimulator*> boards(bool onlyAvailable) override {
        std::vector<CSubBoardSimulator*> out;
        for (auto* b : m_boards) {
            if (!onlyAvailable || b->isBoardAvailable()) {
                out.push_back(b);
            }
        }
        return out;
    }
    CDeviceSlotConfig* slotConfig() override { return m_slotConfig.get(); }
    std::optional<std::pair<ESubBoardID, uint32_t>> slotFrameCount(uint16_t slot) override {
        auto it = counts.find(slot);
        if (it == counts.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::string helperStoreDir() override { return m_storeDir; }
    COutputGroupManger* outputGroups() override { return &groups; }
    void dealVsyncChange(const BP_EXTBoardOgSyncInfo&) override { ++vsyncReports; }

    template <class T>
    T* add(T* board) {
        m_boards.push_back(board);
        return board;
    }
    void setSlotConfig(CDeviceSlotConfig* cfg) { m_slotConfig.reset(cfg); }

    std::map<uint16_t, std::pair<ESubBoardID, uint32_t>> counts;
    COutputGroupManger groups;
    int vsyncReports = 0;

  private:
    std::string m_storeDir;
    std::vector<CSubBoardSimulator*> m_boards;
    std::unique_ptr<CDeviceSlotConfig> m_slotConfig;
};
