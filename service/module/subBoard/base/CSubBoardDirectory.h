#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "module/subBoard/base/SubBoardDefine.h"

class CSubBoardSimulator;
class CDeviceSlotConfig;
class COutputGroupManger;
struct BP_EXTBoardOgSyncInfo;
class CBasicData;

// What the board models ask of the device model: the boards in use, the slot configuration, the
// frame counts per slot, the folder of the device data and the output groups. The device model
// installs itself; tests install a chassis of their own.
class ISubBoardDirectory {
  public:
    virtual ~ISubBoardDirectory() = default;
    // Boards in use, in the device model's order.
    virtual std::vector<CSubBoardSimulator*> boards(bool onlyAvailable) = 0;
    virtual CDeviceSlotConfig* slotConfig() = 0;
    // Board type last counted in the slot and its count of frames.
    virtual std::optional<std::pair<ESubBoardID, uint32_t>> slotFrameCount(uint16_t slot) = 0;
    // Folder of the device data of the running model.
    virtual std::string helperStoreDir() = 0;
    virtual COutputGroupManger* outputGroups() = 0;
    // External sync information of the output groups, reported by the back plane.
    virtual void dealVsyncChange(const BP_EXTBoardOgSyncInfo& info) {}
    // The device's basic data (genlock, work-status progress), when there are any.
    virtual CBasicData* basicData() { return nullptr; }
};

namespace subBoardDirectory {

void install(ISubBoardDirectory* directory);
ISubBoardDirectory* get();

// Board lookups over the installed directory (0xFFFF and 0xFF match any slot and type).
std::vector<CSubBoardSimulator*> boards(bool onlyAvailable);
CSubBoardSimulator* find(uint16_t slot, ESubBoardID type, bool onlyAvailable);

template <class T>
T first(bool onlyAvailable) {
    for (CSubBoardSimulator* b : boards(onlyAvailable)) {
        if (T typed = dynamic_cast<T>(b)) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T> all(bool onlyAvailable) {
    std::vector<T> out;
    for (CSubBoardSimulator* b : boards(onlyAvailable)) {
        if (T typed = dynamic_cast<T>(b)) {
            out.push_back(typed);
        }
    }
    return out;
}

}  // namespace subBoardDirectory
