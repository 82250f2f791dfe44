#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/subBoard/detectAnswer/CUploadSubBoardManager.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "platform/ByteOrder.h"
#include "runtime/log/CLog.h"

namespace {

constexpr uint32_t kMagic = 0xABABABABu;
// The sub-board list marks itself as the complete list of slots.
constexpr uint8_t kWholeListFlag = 1;

// One slot entry of the sub-board list (0062).
constexpr size_t kListFamily = 0;
constexpr size_t kListState = 1;
constexpr size_t kListSlot = 2;
constexpr size_t kListBoardType = 4;
constexpr size_t kListSlotClass = 8;
constexpr size_t kListErrorCode = 9;
constexpr size_t kListFeatures = 10;
constexpr uint8_t kStateSlotMismatch = 0x20;
constexpr uint8_t kFeatureSelectVideo = 0x01;
constexpr uint8_t kFeatureVideoOutput168 = 0x02;
constexpr uint8_t kFeatureInputAudio = 0x04;
constexpr uint8_t kFeatureVideoOutputAudio = 0x08;
constexpr uint8_t kVideoOutputBoard168 = 168;

// Header of one board in 00f0 and 00f1: its size, slot, type and the count of chip entries.
constexpr uint32_t kBoardHeaderSize = 32;
constexpr size_t kBoardHeaderSlot = 2;
constexpr size_t kBoardHeaderType = 4;
constexpr size_t kBoardHeaderCount = 6;

// One chip entry of 00f0 (src[n]: byte n of the chip's 29-byte version record).
constexpr size_t kGitTextOffset = 40;
constexpr size_t kGitTextLen = 8;
constexpr size_t kVersionRecordBytes = tagSEachFpgaVersion::kWireSize;
constexpr uint8_t kGitVersionBit = 0x02;

// One chip entry of 00f1.
constexpr size_t kTempSameTypeIdx = 1;
constexpr size_t kTempFlags = 2;
constexpr size_t kTempValue = 4;

// A detect request names its boards after the 18-byte detect header: a count at 18, entries of
// 4 bytes from 22 on.
constexpr size_t kRequestCountOffset = 18;
constexpr size_t kRequestEntriesOffset = 22;
constexpr size_t kRequestEntrySize = 4;

void writeBoardHeader(uint8_t* p, const CSubBoardSimulator& board) {
    bytes::putLE16(p, static_cast<uint16_t>(kBoardHeaderSize));
    bytes::putLE16(p + kBoardHeaderSlot, board.GetSlot());
    p[kBoardHeaderType] = static_cast<uint8_t>(board.GetBoardType());
}

void writeVersionEntry(uint8_t* p, const tagSEachFpgaVersion& v, bool mainBoard) {
    uint8_t src[kVersionRecordBytes] = {};
    v.toBytes(src);
    p[0] = src[0];
    p[1] = src[2];
    p[2] = src[3];
    p[3] = src[4];
    std::memcpy(p + 4, src + 5, 2);
    p[6] = src[7];
    if (mainBoard) {
        // The main board reports the revision its identification lines give.
        const uint8_t pcb = CMainBoardSimulator::getNowPCBVersion();
        bytes::putLE16(p + 4, pcb);
        p[6] = pcb;
    }
    p[7] = src[8];
    p[8] = src[9];
    std::memcpy(p + 9, src + 10, 2);
    std::memcpy(p + 11, src + 12, 4);
    p[15] = src[16];
    std::memcpy(p + 16, src + 17, 4);
    std::memcpy(p + 20, src + 21, 2);
    p[22] = src[23] & 0x01u;
    p[23] = src[24];
    p[24] = src[25];
    p[27] = (src[23] & kGitVersionBit) != 0 ? 1 : 0;
    std::memcpy(p + kGitTextOffset, v.text.data(), std::min(v.text.size(), kGitTextLen));
}

void finish(uint8_t* header, uint8_t count, uint32_t length) {
    header[tagSAnsBoardHeader::kCountOffset] = count;
    bytes::putLE16(header + tagSAnsBoardHeader::kLengthOffset, static_cast<uint16_t>(length));
}

}  // namespace

void tagSAnsBoardHeader::write(uint8_t* p, uint16_t code, uint32_t itemSize) {
    bytes::putLE32(p, kMagic);
    bytes::putLE16(p + kCodeOffset, code);
    bytes::putLE32(p + kItemSizeOffset, itemSize);
}

std::vector<SBoard> CDetectSubBoard::_getSubBoards() {
    std::sort(m_subBoards.begin(), m_subBoards.end());
    m_subBoards.erase(std::unique(m_subBoards.begin(), m_subBoards.end()), m_subBoards.end());
    return m_subBoards;
}

bool CDetectSubBoard::isPushDataEqual(IDataToHost* other) {
    auto* o = dynamic_cast<CDetectSubBoard*>(other);
    if (o == nullptr || o->getClassName() != getClassName()) {
        return false;
    }
    return o->_getSubBoards() == _getSubBoards();
}

std::vector<CSubBoardSimulator*> CDetectSubBoard::boardModels(const std::vector<SBoard>& boards) {
    std::vector<CSubBoardSimulator*> out;
    for (CSubBoardSimulator* b : subBoardDirectory::boards(true)) {
        if (std::find(boards.begin(), boards.end(), b->getBoardKey()) != boards.end()) {
            out.push_back(b);
        }
    }
    return out;
}

uint8_t* CDetectSubBoard::beginAnswer(uint32_t& offset, uint16_t code, uint32_t itemSize) {
    uint8_t* header = nextRecord(offset, tagSAnsBoardHeader::kSize, "tagSAnsBoardHeader");
    if (header != nullptr) {
        tagSAnsBoardHeader::write(header, code, itemSize);
    }
    return header;
}

std::vector<SBoard> CDetectSubBoard::requestedBoards() const {
    std::vector<SBoard> out;
    if (m_detectData == nullptr) {
        return out;
    }
    // The request copy is at least this long (000100 pads what the host did not send with zeros).
    const uint8_t count = m_detectData[kRequestCountOffset];
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t* e = m_detectData + kRequestEntriesOffset + kRequestEntrySize * i;
        out.emplace_back(bytes::getLE16(e), static_cast<ESubBoardID>(e[2]));
    }
    return out;
}

uint32_t CDetect0062::doDetect() {
    const std::string name = getClassName();
    spdlog::info("{}::doDetect start ", name);
    uint32_t offset = 0;
    uint8_t* header = nextRecord(offset, tagSAnsBoardHeader::kSize, "tagSAnsBoardHeader");
    if (header == nullptr) {
        return 0;
    }
    tagSAnsBoardHeader::write(header, kCode, kItemSize);
    header[tagSAnsBoardHeader::kListFlagOffset] = kWholeListFlag;
    std::vector<tagSEachBoardTypeAndIdx> entries;
    if (ISubBoardDirectory* dir = subBoardDirectory::get()) {
        if (CDeviceSlotConfig* cfg = dir->slotConfig()) {
            entries = cfg->GetBoardsIncludeInValid();
        }
    }
    header[tagSAnsBoardHeader::kCountOffset] = static_cast<uint8_t>(entries.size());
    for (const auto& e : entries) {
        uint8_t* p = nextRecord(offset, kItemSize, "SAnsBoardCntSubBlock");
        if (p == nullptr) {
            break;
        }
        p[kListFamily] = e.boardSet;
        p[kListState] = e.status;
        bytes::putLE16(p + kListSlot, e.slot);
        p[kListBoardType] = e.boardType;
        p[kListSlotClass] = e.slotBoardSet;
        CSubBoardSimulator* board =
            subBoardDirectory::find(e.slot, static_cast<ESubBoardID>(e.boardType), false);
        if (board == nullptr) {
            continue;
        }
        const auto errors = board->getErrorCode();
        if (errors.count(EBoardErrorCode_SlotMismatch) != 0) {
            p[kListState] |= kStateSlotMismatch;
        }
        p[kListErrorCode] = errors.empty() ? 0 : static_cast<uint8_t>(*errors.begin());
        if (p[kListErrorCode] != 0) {
            CLog::sys_error("{}::doDetect() slot{} boardClass{} vaild{} boardErrorCode{}", name, e.slot,
                            e.boardType, board->isBoardValid(), p[kListErrorCode]);
        } else {
            CLog::dev_info("{}::doDetect() slot{} boardClass{} vaild{} boardErrorCode{}", name, e.slot,
                           e.boardType, board->isBoardValid(), p[kListErrorCode]);
        }
        uint8_t features = 0;
        if (auto* input = dynamic_cast<CInputBoardSimulator*>(board);
            input != nullptr && input->getSupportSelectVideo()) {
            features |= kFeatureSelectVideo;
        }
        if (CSubBoardSimulator::isVideoOutputBoard(board->GetBoardType()) &&
            static_cast<uint8_t>(board->GetBoardType()) == kVideoOutputBoard168) {
            features |= kFeatureVideoOutput168;
        }
        features |= board->getInputAudioSupport() ? kFeatureInputAudio : 0;
        features |= board->getVideoOutputAudioSupport() ? kFeatureVideoOutputAudio : 0;
        p[kListFeatures] = features;
    }
    spdlog::info("{}::doDetect end ", name);
    finish(header, header[tagSAnsBoardHeader::kCountOffset], offset);
    return offset;
}

uint32_t CDetect00f0::doDetect() {
    return detectBoards(requestedBoards());
}

uint32_t CDetect00f0::detectBoards(const std::vector<SBoard>& boards) {
    spdlog::info("detectf0 {} ", getClassName());
    uint32_t offset = 0;
    uint8_t* header = beginAnswer(offset, kCode, kItemSize);
    if (header == nullptr) {
        return 0;
    }
    uint8_t count = 0;
    for (CSubBoardSimulator* board : boardModels(boards)) {
        const auto versions = board->GetChipVersionInfos(false);
        spdlog::info("CArmToHostAnswer::detectf0 11 slot{} boardType{} chipSize{}", board->GetSlot(),
                     static_cast<int>(board->GetBoardType()), versions.size());
        uint8_t* boardHeader = nextRecord(offset, kBoardHeaderSize, "tagSAnsEachVersionHeader");
        if (boardHeader == nullptr) {
            break;
        }
        writeBoardHeader(boardHeader, *board);
        spdlog::info("CArmToHostAnswer::detectf0() version size {}", versions.size());
        const bool mainBoard = board->GetBoardType() == ESubBoardID_MainBoard;
        uint8_t chips = 0;
        for (const auto& v : versions) {
            uint8_t* entry = nextRecord(offset, kItemSize, "tagSAnsEachFpgaVersion");
            if (entry == nullptr) {
                break;
            }
            writeVersionEntry(entry, v, mainBoard);
            spdlog::info("CArmToHostAnswer::detectf0 slot{} boardType{} majorV {} minorV {}",
                         board->GetSlot(), static_cast<int>(board->GetBoardType()), v.majorVersion,
                         v.minorVersion);
            ++chips;
        }
        boardHeader[kBoardHeaderCount] = chips;
        ++count;
    }
    finish(header, count, offset);
    return offset;
}

uint32_t CDetect00f1::doDetect() {
    return detectBoards(requestedBoards());
}

uint32_t CDetect00f1::detectBoards(const std::vector<SBoard>& boards) {
    uint32_t offset = 0;
    uint8_t* header = beginAnswer(offset, kCode, kItemSize);
    if (header == nullptr) {
        return 0;
    }
    uint8_t count = 0;
    for (CSubBoardSimulator* board : boardModels(boards)) {
        if (board == nullptr) {
            spdlog::warn("CArmToHostAnswer::detectf1() pSubBoardSimulator == nullptr");
            continue;
        }
        uint8_t* boardHeader = nextRecord(offset, kBoardHeaderSize, "tagSAnsBoardTempHeader");
        if (boardHeader == nullptr) {
            break;
        }
        writeBoardHeader(boardHeader, *board);
        spdlog::info("CArmToHostAnswer::detectf1() slot{} board{}", board->GetSlot(),
                     static_cast<int>(board->GetBoardType()));
        uint8_t chips = 0;
        for (const auto& t : board->GetChipTempInfoInfos(false)) {
            uint8_t* entry = nextRecord(offset, kItemSize, "A2H::tagSAnsBoardTempChipInfo");
            if (entry == nullptr) {
                break;
            }
            const uint16_t flags = static_cast<uint16_t>(t.flags | (t.flags2 << 8));
            entry[0] = t.chipType;
            entry[kTempSameTypeIdx] = t.sameTypeChipIdx;
            bytes::putLE16(entry + kTempFlags, flags);
            bytes::putLE16(entry + kTempValue, t.temperature);
            spdlog::info("CArmToHostAnswer::detectf1() slot{} board{} chipIdx{} chipType{} temp{} flag{}",
                         board->GetSlot(), static_cast<int>(board->GetBoardType()), t.allChipIdx, t.chipType,
                         t.temperature, flags);
            ++chips;
        }
        boardHeader[kBoardHeaderCount] = chips;
        ++count;
    }
    finish(header, count, offset);
    return offset;
}

bool CUploadInputBoardManager::setSubBoards(const std::vector<SBoard>& boards) {
    std::vector<SBoard> inputs;
    for (CSubBoardSimulator* b : boardModels(boards)) {
        if (dynamic_cast<CInputBoardSimulator*>(b) != nullptr) {
            inputs.push_back(b->getBoardKey());
        }
    }
    return CDetectSubBoard::setSubBoards(inputs);
}

bool CUploadOutBoardManager::setSubBoards(const std::vector<SBoard>& boards) {
    std::vector<SBoard> outputs;
    for (CSubBoardSimulator* b : boardModels(boards)) {
        if (dynamic_cast<COutputBoardSimulator*>(b) != nullptr) {
            outputs.push_back(b->getBoardKey());
        }
    }
    return CDetectSubBoard::setSubBoards(outputs);
}

CUploadSubBoardManager::CUploadSubBoardManager() : CUploadSubBoardManager("CUploadSubBoardManager") {}

CUploadSubBoardManager::CUploadSubBoardManager(std::string className)
    : CDetectSubBoard(std::move(className)),
      m_list(std::make_shared<CUpload0062>("CUpload0062")),
      m_temperatures(std::make_shared<CUpload00f1>("CUpload00f1")),
      m_inputs(std::make_shared<CUploadInputBoardManager>()),
      m_outputs(std::make_shared<CUploadOutBoardManager>()) {
    addPushObj(m_list.get());
    addPushObj(m_temperatures.get());
    addPushObj(m_inputs.get());
    addPushObj(m_outputs.get());
}

std::list<std::shared_ptr<SFrameWrapper>> CUploadSubBoardManager::fillFrame(bool endFlag) {
    const std::vector<SBoard> boards = _getSubBoards();
    std::list<std::shared_ptr<SFrameWrapper>> out = m_list->fillFrame(false);
    m_temperatures->setSubBoards(boards);
    out.splice(out.end(), m_temperatures->fillFrame(false));
    for (CDetectSubBoard* sub :
         {static_cast<CDetectSubBoard*>(m_inputs.get()), static_cast<CDetectSubBoard*>(m_outputs.get())}) {
        sub->setSubBoards(boards);
        if (!sub->_getSubBoards().empty()) {
            out.splice(out.end(), sub->fillFrame(endFlag));
        }
    }
    return out;
}

REGISTER_CLASS_BY_NAME(CDetect0062);
REGISTER_CLASS_BY_NAME(CUpload0062);
REGISTER_CLASS_BY_NAME(CDetect00f0);
REGISTER_CLASS_BY_NAME(CUpload00f0);
REGISTER_CLASS_BY_NAME(CDetect00f1);
REGISTER_CLASS_BY_NAME(CUpload00f1);
REGISTER_CLASS_BY_NAME(CUploadSubBoardManager);
REGISTER_CLASS_BY_NAME(CUploadInputBoardManager);
REGISTER_CLASS_BY_NAME(CUploadOutBoardManager);
REGISTER_CLASS_BY_NAME(CUpload0002);
REGISTER_CLASS_BY_NAME(CUpload07d8);
