#include "core/factory/CObjectFactory.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/og/CDetect0057.h"
#include "module/og/COutputGroup.h"
#include "platform/ByteOrder.h"
#include "runtime/log/CLog.h"

namespace {
// Header.
constexpr size_t kOffElementSize = 8;
constexpr size_t kOffAnswerGroupCount = 12;
// Entry.
constexpr size_t kOffGroupId = 0;
constexpr size_t kOffBackupWorkMode = 30;
constexpr uint8_t kBackupWorkModeBit = 0x01;
}  // namespace

uint32_t CDetect0057::doDetect() {
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "tagSAnsOGInfoBlockHeader");
    if (head == nullptr) {
        ASSERT_PRINTF("CDetect0057 header");
        return 0;
    }
    bytes::putLE32(head + kOffElementSize, kEntrySize);
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
    uint8_t count = 0;
    for (const SScreenGroupId& id : getOutputGroups()) {
        std::shared_ptr<COutputGroup> group = groups != nullptr ? groups->getOutputGroup(id) : nullptr;
        if (!group) {
            continue;
        }
        uint8_t* e = nextRecord(offset, kEntrySize, "tagSAnsOGMiscInfoData");
        if (e == nullptr) {
            // A sub-block that does not fit drops the whole block.
            ASSERT_PRINTF("CDetect0057 entry");
            return 0;
        }
        e[kOffGroupId] = group->getOutputGroupIdx().value;
        // \todo layout, no-signal display, fade, frame rate, bit width, seams, virtual pixel and
        // the HDCP flag join the entry with the group features that keep them.
        if (group->getRealTimeParam()->getBackupWorkMode()) {
            e[kOffBackupWorkMode] |= kBackupWorkModeBit;
        }
        head[kOffAnswerGroupCount] = ++count;
    }
    writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect0057);
REGISTER_CLASS_BY_NAME(CUpload0057);
