#include <cstring>

#include "core/factory/CObjectFactory.h"
#include "module/base/simulator/CBasicData.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/IO/input/toHost/CDetect35b1.h"
#include "platform/ByteOrder.h"

namespace {
// Header.
constexpr size_t kOffGroupCount = 12;
// Group header: the length counts every byte of the group block after its own 4 bytes.
constexpr size_t kOffGroupLength = 0;
constexpr size_t kOffGroupId = 4;
constexpr size_t kOffNameLength = 8;
constexpr uint32_t kGroupLengthBase = 8;
// Input block header.
constexpr size_t kOffBlockHeaderSize = 0;
constexpr uint32_t kBlockHeaderSizeValue = 12;
constexpr size_t kOffInputCount = 4;
constexpr size_t kOffInputSize = 12;
// Input record.
constexpr size_t kOffSlot = 0;
constexpr size_t kOffBoardType = 2;
constexpr size_t kOffInputNumber = 4;
constexpr size_t kOffInputIndex = 5;
constexpr size_t kOffSignalSource = 8;
constexpr size_t kOffCameraId = 12;

CBasicData* basicData() {
    ISubBoardDirectory* device = subBoardDirectory::get();
    return device != nullptr ? device->basicData() : nullptr;
}

void addLength(uint8_t* groupHead, uint32_t n) {
    bytes::putLE32(groupHead + kOffGroupLength, bytes::getLE32(groupHead + kOffGroupLength) + n);
}
}  // namespace

std::vector<tagSInputGroup> CDetect35b1::getInputGroups() {
    std::vector<tagSInputGroup> out;
    CBasicData* basic = basicData();
    if (m_detectData == nullptr || basic == nullptr) {
        return out;
    }
    uint8_t count = m_detectData[kOffQueryCount];
    if (count > kMaxQueryIds) {
        spdlog::error("CDetect35b1::getInputGroups detectCnt error {} maxValue {}", count, kMaxQueryIds);
        count = kMaxQueryIds;
    }
    for (uint8_t i = 0; i < count; ++i) {
        tagSInputGroup group;
        if (basic->GetInputGroup(m_detectData[kOffQueryIds + i * kQueryIdSize], group)) {
            out.push_back(std::move(group));
        }
    }
    return out;
}

std::vector<tagSInputGroup> CUpload35b1::getInputGroups() {
    CBasicData* basic = basicData();
    return basic != nullptr ? basic->GetInputGroups() : std::vector<tagSInputGroup>{};
}

uint32_t CDetect35b1::doDetect() {
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "CDetect35b1::tagSAnswerInputGroup");
    if (head == nullptr) {
        return 0;
    }
    uint8_t groups = 0;
    for (const tagSInputGroup& group : getInputGroups()) {
        // What does not fit ends the answer; a group whose inputs are cut is still counted.
        uint8_t* gh = nextRecord(offset, kGroupHeaderSize, "CDetect35b1::tagSAnswerIGInputInfoHeader");
        if (gh == nullptr) {
            break;
        }
        bytes::putLE32(gh + kOffGroupLength, kGroupLengthBase);
        gh[kOffGroupId] = group.id;
        bytes::putLE32(gh + kOffNameLength, static_cast<uint32_t>(group.name.size()));
        uint8_t* name = nullptr;
        if (!group.name.empty()) {
            name = nextRecord(offset, static_cast<uint32_t>(group.name.size()), "CDetect35b1 name");
            if (name == nullptr) {
                spdlog::error("CDetect35b1 pGrpNameStr is nullptr");
                offset -= kGroupHeaderSize;
                break;
            }
            std::memcpy(name, group.name.data(), group.name.size());
            addLength(gh, static_cast<uint32_t>(group.name.size()));
        }
        uint8_t* block = nextRecord(offset, kInputBlockHeaderSize, "CDetect35b1::tagSAnswerIGInputInfo");
        if (block == nullptr) {
            offset -= kGroupHeaderSize + static_cast<uint32_t>(group.name.size());
            break;
        }
        bytes::putLE32(block + kOffBlockHeaderSize, kBlockHeaderSizeValue);
        bytes::putLE32(block + kOffInputSize, kInputSize);
        addLength(gh, kInputBlockHeaderSize);
        for (const tagSIGInputInfo& input : group.inputs) {
            uint8_t* in = nextRecord(offset, kInputSize, "CDetect35b1::tagSAnswerIGEachInputInfo");
            if (in == nullptr) {
                break;
            }
            bytes::putLE16(in + kOffSlot, input.slot);
            in[kOffBoardType] = input.boardType;
            in[kOffInputNumber] = input.portType;
            in[kOffInputIndex] = input.portIndex;
            in[kOffSignalSource] = input.signalSource;
            bytes::putLE32(in + kOffCameraId, input.ipcId);
            ++block[kOffInputCount];
            addLength(gh, kInputSize);
        }
        head[kOffGroupCount] = ++groups;
    }
    writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect35b1);
