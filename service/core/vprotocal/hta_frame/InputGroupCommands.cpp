#include "core/vprotocal/hta_frame/InputGroupCommands.h"

#include <algorithm>

#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/ByteOrder.h"

namespace inputGroupCommand {

tagSIGInputInfo readEntry(const std::vector<uint8_t>& b) {
    tagSIGInputInfo e;
    e.slot = bytes::getLE16(b.data() + kOffSlot);
    e.boardType = b[kOffBoardType];
    e.portType = b[kOffInputNumber];
    e.portIndex = b[kOffInputIndex];
    e.signalSource = b[kOffSignalSource];
    e.ipcId = bytes::getLE32(b.data() + kOffCameraId);
    return e;
}

CBasicData* basicData() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    return helper != nullptr ? helper->getBasicData() : nullptr;
}

}  // namespace inputGroupCommand

using namespace inputGroupCommand;

std::vector<tagSIGInputInfo> CInputGroupCommand::readEntries(uint64_t offset, size_t count,
                                                             uint64_t entrySize) const {
    std::vector<tagSIGInputInfo> out;
    const uint64_t present = payloadPresent();
    const size_t readSize = static_cast<size_t>(std::min<uint64_t>(entrySize, kLongEntrySize));
    for (size_t i = 0; i < count && entrySize > 0; ++i) {
        const uint64_t at = offset + i * entrySize;
        if (at > present || entrySize > present - at) {
            break;
        }
        // Every entry is read in the long layout; bytes a shorter entry lacks read as zero.
        auto bytes = getDataCopiedVector(readSize, at);
        bytes.resize(kLongEntrySize, 0);
        out.push_back(readEntry(bytes));
    }
    return out;
}

std::string CInputGroupCommand::fixedName(size_t offset) const {
    const auto field = getDataCopiedVector(kFixedNameBytes, offset);
    return std::string(field.begin(), std::find(field.begin(), field.end(), 0));
}

void CInputGroupCommand::announceAndSave(bool ids, CBasicData* basic) const {
    if (ids) {
        pushToHost({"CUpload0083", "CUpload007b", "CUpload35b1"});
    } else {
        pushToHost({"CUpload007b", "CUpload35b1"});
    }
    saveParams({basic}, true);
}

FrameList CInputGroupCommand::answer(tagEReturnStatus status, uint16_t value) {
    auto frame = responseSuccess(status, value);
    return frame ? FrameList{frame} : FrameList{};
}
