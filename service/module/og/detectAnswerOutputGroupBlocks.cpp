#include "core/factory/CObjectFactory.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/og/CDetectOutputGroupBlocks.h"
#include "module/og/COutputGroup.h"

namespace {
// tagSAnsOGInfoBlockHeader
constexpr uint32_t kHeaderSize = 32;
constexpr size_t kOffAnswerGroupCount = 12;

// The groups of the list that exist.
size_t existingGroups(const std::vector<SScreenGroupId>& ids) {
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
    size_t n = 0;
    for (const SScreenGroupId& id : ids) {
        n += groups != nullptr && groups->getOutputGroup(id) ? 1 : 0;
    }
    return n;
}
}  // namespace

uint32_t CDetectOutputGroupCount::doDetect() {
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "tagSAnsOGInfoBlockHeader");
    if (head == nullptr) {
        return 0;
    }
    head[kOffAnswerGroupCount] = static_cast<uint8_t>(existingGroups(getOutputGroups()));
    writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect0035);
REGISTER_CLASS_BY_NAME(CUpload0035);
REGISTER_CLASS_BY_NAME(CDetect0036);
REGISTER_CLASS_BY_NAME(CUpload0036);
