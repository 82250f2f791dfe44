#include "module/subBoard/IO/input/toHost/inputGroupAnswers.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kQueryOffCount = 18;
constexpr size_t kQueryOffIds = 22;
constexpr size_t kQueryIdSize = 2;
constexpr size_t kLengthOffset = 6;

CBasicData* basicData() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    return helper != nullptr ? helper->getBasicData() : nullptr;
}

// The groups a query names (at most 16), in query order; ids without a group are skipped.
std::vector<tagSInputGroup> queriedGroups(const uint8_t* detectData) {
    std::vector<tagSInputGroup> out;
    CBasicData* basic = basicData();
    for (uint8_t id : inputAnswers::queriedIds(detectData, inputAnswers::kMaxQueriedGroups)) {
        tagSInputGroup g;
        if (basic != nullptr && basic->GetInputGroup(id, g)) {
            out.push_back(std::move(g));
        }
    }
    return out;
}
}  // namespace

std::vector<tagSInputGroup> allInputGroups() {
    CBasicData* basic = basicData();
    return basic != nullptr ? basic->GetInputGroups() : std::vector<tagSInputGroup>{};
}

uint8_t* CDetectInputAnswer::openAnswer(uint32_t& offset, uint32_t recordSize, size_t count) {
    uint8_t* head = nextRecord(offset, inputAnswers::kHeaderSize, "tagSAnswerInputHeader");
    if (head != nullptr) {
        writeBlockHeader(head, m_detectCode, 0);
        bytes::putLE32(head + inputAnswers::kOffRecordSize, recordSize);
        head[inputAnswers::kOffCount] = static_cast<uint8_t>(count);
    }
    return head;
}

void CDetectInputAnswer::closeAnswer(uint8_t* head, uint32_t length) const {
    bytes::putLE16(head + kLengthOffset, static_cast<uint16_t>(length));
}

std::vector<uint8_t> inputAnswers::queriedIds(const uint8_t* detectData, size_t limit) {
    std::vector<uint8_t> ids;
    if (detectData == nullptr) {
        return ids;
    }
    const size_t count = std::min<size_t>(detectData[kQueryOffCount], limit);
    for (size_t i = 0; i < count; ++i) {
        ids.push_back(detectData[kQueryOffIds + i * kQueryIdSize]);
    }
    return ids;
}

uint32_t CDetectInputIdList::doDetect() {
    const std::vector<uint8_t> ids = getIds();
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "tagSAnsInputIdNumBlockHeader");
    uint8_t* list = head != nullptr ? nextRecord(offset, static_cast<uint32_t>(ids.size()), "ids") : nullptr;
    if (list == nullptr) {
        return 0;
    }
    writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    head[kOffCount] = static_cast<uint8_t>(ids.size());
    std::copy(ids.begin(), ids.end(), list);
    return offset;
}

std::vector<uint8_t> CDetect0082::getIds() {
    std::vector<uint8_t> ids;
    if (CBasicData* basic = basicData()) {
        basic->GetInputBindingNumAndIds(ids);
    }
    return ids;
}

std::vector<uint8_t> CDetect0083::getIds() {
    std::vector<uint8_t> ids;
    if (CBasicData* basic = basicData()) {
        basic->GetInputGroupNumAndIds(ids);
    }
    return ids;
}

std::vector<tagSInputBinding> CDetect007a::getInputBinds() {
    std::vector<tagSInputBinding> out;
    CBasicData* basic = basicData();
    for (uint8_t id : inputAnswers::queriedIds(m_detectData, SIZE_MAX)) {
        tagSInputBinding b;
        if (basic != nullptr && basic->GetInputBinding(id, b)) {
            out.push_back(std::move(b));
        }
    }
    return out;
}

uint32_t CDetect007a::doDetect() {
    const auto binds = getInputBinds();
    uint32_t offset = 0;
    uint8_t* head = openAnswer(offset, kInputRecordSize, binds.size());
    if (head == nullptr) {
        return 0;
    }
    for (const auto& b : binds) {
        uint8_t* h = nextRecord(offset, kBindingHeaderSize, "tagSAnswerIBInputInfoHeader");
        if (h == nullptr) {
            break;
        }
        h[0] = b.id;
        const std::string name = b.name.str();
        std::memcpy(h + 1, name.data(), std::min<size_t>(name.size(), 32));
        h[33] = static_cast<uint8_t>(b.ports.size());
        bytes::putLE32(h + 40, b.geometry.width);
        bytes::putLE32(h + 44, b.geometry.height);
        bytes::putLE32(h + 48, b.geometry.innerWidth);
        bytes::putLE32(h + 52, b.geometry.innerHeight);
        bytes::putLE16(h + 56, b.geometry.rows);
        bytes::putLE16(h + 58, b.geometry.columns);
        for (const auto& p : b.ports) {
            uint8_t* r = nextRecord(offset, kInputRecordSize, "tagSAnswerIBEachInputInfo");
            if (r == nullptr) {
                break;
            }
            bytes::putLE16(r, p.slot);
            r[2] = p.boardType;
            r[3] = p.inputType;
            r[4] = p.inputIndex;
            r[5] = p.clipId;
            bytes::putLE32(r + 8, p.posWidth);
            bytes::putLE32(r + 12, p.posHeight);
            bytes::putLE32(r + 16, p.signalWidth);
            bytes::putLE32(r + 20, p.signalHeight);
        }
    }
    closeAnswer(head, offset);
    return offset;
}

std::vector<tagSInputGroup> CDetect007b::getInputGroups() {
    return queriedGroups(m_detectData);
}

uint32_t CDetect007b::doDetect() {
    const auto groups = getInputGroups();
    uint32_t offset = 0;
    uint8_t* head = openAnswer(offset, kInputRecordSize, groups.size());
    if (head == nullptr) {
        return 0;
    }
    for (const auto& g : groups) {
        uint8_t* h = nextRecord(offset, kGroupHeaderSize, "tagSAnswerIGInputInfoHeader");
        if (h == nullptr) {
            break;
        }
        h[0] = g.id;
        h[1] = static_cast<uint8_t>(g.inputs.size());
        std::memcpy(h + 8, g.name.data(), std::min(g.name.size(), kNameBytes));
        for (const auto& in : g.inputs) {
            uint8_t* r = nextRecord(offset, kInputRecordSize, "tagSAnswerIGEachInputInfo");
            if (r == nullptr) {
                break;
            }
            bytes::putLE16(r, in.slot);
            r[2] = in.boardType;
            r[4] = in.portType;
            r[5] = in.portIndex;
        }
    }
    closeAnswer(head, offset);
    return offset;
}

std::vector<tagSInputGroup> CDetect35b1::getInputGroups() {
    return queriedGroups(m_detectData);
}

uint32_t CDetect35b1::doDetect() {
    const auto groups = getInputGroups();
    uint32_t offset = 0;
    uint8_t* head = openAnswer(offset, 0, groups.size());
    if (head == nullptr) {
        return 0;
    }
    for (const auto& g : groups) {
        const uint32_t groupStart = offset;
        uint8_t* h = nextRecord(offset, kGroupHeaderSize, "tagSAnswerIGInputInfoHeader");
        uint8_t* name =
            h != nullptr ? nextRecord(offset, static_cast<uint32_t>(g.name.size()), "name") : nullptr;
        uint8_t* block =
            name != nullptr ? nextRecord(offset, kInputBlockHeaderSize, "tagSAnswerIGInputInfo") : nullptr;
        if (block == nullptr) {
            offset = groupStart;
            break;
        }
        h[4] = g.id;
        bytes::putLE32(h + 8, static_cast<uint32_t>(g.name.size()));
        std::memcpy(name, g.name.data(), g.name.size());
        bytes::putLE32(block, 12);
        bytes::putLE32(block + 12, kInputRecordSize);
        uint8_t written = 0;
        for (const auto& in : g.inputs) {
            uint8_t* r = nextRecord(offset, kInputRecordSize, "tagSAnswerIGEachInputInfo");
            if (r == nullptr) {
                break;
            }
            bytes::putLE16(r, in.slot);
            r[2] = in.boardType;
            r[4] = in.portType;
            r[5] = in.portIndex;
            r[8] = in.signalSource;
            bytes::putLE32(r + 12, in.ipcId);
            ++written;
        }
        block[4] = written;
        // The length counts the block after its own 4-byte field.
        bytes::putLE32(h, offset - groupStart - 4);
    }
    closeAnswer(head, offset);
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect0082);
REGISTER_CLASS_BY_NAME(CDetect0083);
REGISTER_CLASS_BY_NAME(CDetect007a);
REGISTER_CLASS_BY_NAME(CDetect007b);
REGISTER_CLASS_BY_NAME(CDetect35b1);
REGISTER_CLASS_AS(CDetect0082, "CUpload0082");
REGISTER_CLASS_AS(CDetect0083, "CUpload0083");
REGISTER_CLASS_AS(CUpload007a, "CUpload007a");
REGISTER_CLASS_AS(CUpload007b, "CUpload007b");
REGISTER_CLASS_AS(CUpload35b1, "CUpload35b1");
