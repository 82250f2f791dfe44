#include "module/og/CDetect0056.h"

#include "core/factory/CObjectFactory.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "platform/ByteOrder.h"

uint32_t CDetect0056::doDetect() {
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "tagSAns0056Head");
    if (head == nullptr) {
        return offset;
    }
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
    uint8_t written = 0;
    uint32_t lastEntries = 0;
    bool full = false;
    for (const SScreenGroupId& id : getOutputGroups()) {
        std::shared_ptr<COutputGroup> group = groups != nullptr ? groups->getOutputGroup(id) : nullptr;
        if (!group) {
            continue;
        }
        const tagSFreqMultInfo info = group->getFreqMult()->getFreqMultInfo();
        uint8_t* g = nextRecord(offset, kGroupSize, "tagSAns0056Group");
        if (g == nullptr) {
            break;
        }
        g[0] = id.getValue();
        g[1] = info.head[0];
        g[2] = info.head[1];
        g[3] = static_cast<uint8_t>(info.entries.size());
        g[4] = group->getFreqMult()->getAutoFreqMultInfo().value;
        ++written;
        lastEntries = static_cast<uint32_t>(info.entries.size());
        for (size_t i = 0; i < info.entries.size(); ++i) {
            uint8_t* e = nextRecord(offset, kEntrySize, "tagSAns0056Entry");
            if (e == nullptr) {
                full = true;
                break;
            }
            const tagSFreqMultEntry& entry = info.entries[i];
            e[0] = static_cast<uint8_t>(i);
            e[1] = entry.value;
            bytes::putLE16(e + 4, entry.first);
            bytes::putLE16(e + 6, entry.second);
            bytes::putLE16(e + 8, entry.third);
            bytes::putLE64(e + 12, entry.wide);
        }
        if (full) {
            break;
        }
    }
    writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    bytes::putLE32(head + 8, kLastGroupValueBase + kEntrySize * lastEntries);
    head[12] = written;
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect0056);
REGISTER_CLASS_BY_NAME(CUpload0056);
