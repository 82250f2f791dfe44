#include "module/subBoard/base/CSubBoardDirectory.h"

#include <atomic>

#include "module/subBoard/base/CSubBoardSimulator.h"

namespace subBoardDirectory {
namespace {
std::atomic<ISubBoardDirectory*>& current() {
    static std::atomic<ISubBoardDirectory*> dir{nullptr};
    return dir;
}
}  // namespace

void install(ISubBoardDirectory* directory) {
    current().store(directory);
}

ISubBoardDirectory* get() {
    return current().load();
}

std::vector<CSubBoardSimulator*> boards(bool onlyAvailable) {
    ISubBoardDirectory* d = get();
    return d != nullptr ? d->boards(onlyAvailable) : std::vector<CSubBoardSimulator*>{};
}

CSubBoardSimulator* find(uint16_t slot, ESubBoardID type, bool onlyAvailable) {
    for (CSubBoardSimulator* b : boards(onlyAvailable)) {
        if ((slot == kAnySlot || b->GetSlot() == slot) &&
            (type == ESubBoardID_Any || b->GetBoardType() == type)) {
            return b;
        }
    }
    return nullptr;
}

}  // namespace subBoardDirectory
