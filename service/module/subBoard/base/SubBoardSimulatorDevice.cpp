#include "models/common/CDifferenceTypeFactory.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "platform/DeviceRoot.h"

// The device model's answers about this board's slot.

CDeviceSlotConfig* CSubBoardSimulator::slotConfig() const {
    ISubBoardDirectory* d = subBoardDirectory::get();
    return d != nullptr ? d->slotConfig() : nullptr;
}

std::optional<std::pair<ESubBoardID, uint32_t>> CSubBoardSimulator::slotFrameCount() const {
    ISubBoardDirectory* d = subBoardDirectory::get();
    return d != nullptr ? d->slotFrameCount(GetSlot()) : std::nullopt;
}

std::string CSubBoardSimulator::helperStoreDir() const {
    ISubBoardDirectory* d = subBoardDirectory::get();
    if (d != nullptr) {
        return d->helperStoreDir();
    }
    return platform::devicePath("/data/local/videoProcessor/saveParam") + "/" +
           CDifferenceTypeFactory::getInstance().getDeviceName();
}
