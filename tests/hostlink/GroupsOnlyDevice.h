#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

// A device with output groups and nothing else, installed as the device model while it lives.
class GroupsOnlyDevice : public ISubBoardDirectory {
  public:
    explicit GroupsOnlyDevice(std::vector<uint8_t> groupIds) {
        for (uint8_t id : groupIds) {
            groups.createOutputGroup(SScreenGroupId(id));
        }
        subBoardDirectory::install(this);
    }
    ~GroupsOnlyDevice() override { subBoardDirectory::install(nullptr); }
    std::vector<CSubBoardSimulator*> boards(bool) override { return {}; }
    CDeviceSlotConfig* slotConfig() override { return nullptr; }
    std::optional<std::pair<ESubBoardID, uint32_t>> slotFrameCount(uint16_t) override { return std::nullopt; }
    std::string helperStoreDir() override { return {}; }
    COutputGroupManger* outputGroups() override { return &groups; }

    COutputGroupManger groups;
};
