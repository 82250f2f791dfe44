#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/InputGroupTypes.h"

class CBasicData;

// What the input group commands share: reading their two entry forms, the name rule and the
// announce-and-save of a change.
namespace inputGroupCommand {
// The first form: slot, board type, reserved, input number, input index.
constexpr size_t kShortEntrySize = 6;
// The second form adds signal source and camera id.
constexpr size_t kLongEntrySize = 16;
constexpr size_t kOffSlot = 0;
constexpr size_t kOffBoardType = 2;
constexpr size_t kOffInputNumber = 4;
constexpr size_t kOffInputIndex = 5;
constexpr size_t kOffSignalSource = 8;
constexpr size_t kOffCameraId = 12;
constexpr uint32_t kMaxNameLength = 2048;
constexpr size_t kFixedNameBytes = 32;
// Status of a create command while the device model is not there.
constexpr uint16_t kNoDeviceStatus = 0xFFFF;

// One entry from its 16 bytes in the long layout.
tagSIGInputInfo readEntry(const std::vector<uint8_t>& bytes);
CBasicData* basicData();
}  // namespace inputGroupCommand

// Base of the input group commands: the handler reads its entries from the payload and the
// pushes of a change go out tagged with its frame.
class CInputGroupCommand : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

  protected:
    // Entries of `entrySize` bytes (at most 16 read of each, missing bytes zero) from the payload
    // offset; only the entries the request holds whole are taken, whatever the count promises.
    std::vector<tagSIGInputInfo> readEntries(uint64_t offset, size_t count, uint64_t entrySize) const;
    // The name from a fixed 32-byte field, up to its first zero byte.
    std::string fixedName(size_t offset) const;
    // The status answer, when the host asked for one.
    FrameList answer(tagEReturnStatus status, uint16_t value);
    // Pushes of the groups that changed, then the immediate save of the device data.
    void announceAndSave(bool ids, CBasicData* basic) const;
};
