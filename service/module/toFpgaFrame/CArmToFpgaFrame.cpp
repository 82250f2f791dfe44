#include "module/toFpgaFrame/CArmToFpgaFrame.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/output/COutputFrames.h"
#include "core/loop/CLibevent.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/dualMachine/CDualMachineHoStandby.h"
#include "module/subBoard/IO/CIOBoardSimluator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/toFpgaFrame/CArmToFpgaPLLConfig.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"
#include "module/toFpgaFrame/videoExchange/CArmToFpgaVideoExchange.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/chip/CChipSimulator.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"

std::atomic<bool> CArmToFpgaFrame::m_PauseDetectBoards{false};

namespace {

constexpr uint8_t kMark = 1;
constexpr uint16_t kRequestDataLen = 9;
constexpr uint16_t kRequestPeriodMs = 1000;
constexpr uint8_t kRequestIntervalMs = 1;
constexpr int32_t kFanFrameIntervalMs = 100;
constexpr int32_t kFanBoardRequestIntervalMs = 990;
constexpr size_t kFlashHeadData = 44;
constexpr size_t kFlashFrameFixed = 60;
constexpr uint8_t kRawHeader[CArmToFpgaFrame::kLinkHeaderSize] = {0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40,
                                                                  0x22, 0x33, 0x44, 0x55, 0x66, 0x0A, 0x00};

void logTag(const std::string& tag) {
    CArmToFpgaFrame::log(tag);
}

}  // namespace

// ---- record filling and board lookups ----

tagSA2FCmdDeal fpgaRecord::prepare(uint8_t cmd, size_t len, uint8_t intervalMs) {
    tagSA2FCmdDeal r;
    r.data.assign(std::max(len, kCmd + 1), 0);
    r.data[kMark] = kMarkValue;
    r.data[kIntervalMs] = intervalMs;
    r.data[kCmd] = cmd;
    r.interval = CframeIntervalUs(static_cast<uint32_t>(intervalMs) * kUsPerMs);
    bytes::putLE16(r.data.data() + kDataLen,
                   static_cast<uint16_t>(r.data.size() - tagSA2FCmdDeal::kHeadSize));
    return r;
}

void fpgaRecord::target(tagSA2FCmdDeal& record, uint16_t slot, ESubBoardID type, uint8_t chipIdx) {
    record.slot = slot;
    record.boardType = type;
    record.chipIdx = CSubBoardSimulator::isUnsharedBandwidthBoardType(type) ? chipIdx : 0;
    bytes::putLE16(record.data.data() + kSlot, slot);
    record.data[kBoardType] = static_cast<uint8_t>(type);
    record.data[kChipIdx] = chipIdx;
}

uint8_t fpgaRecord::groupIdx(const std::shared_ptr<COutputGroup>& og) {
    return og != nullptr ? og->getOutputGroupIdx().getValue() : 0;
}

void fpgaRecord::group(tagSA2FCmdDeal& record, const std::shared_ptr<COutputGroup>& og) {
    group(record, og != nullptr, groupIdx(og));
}

void fpgaRecord::group(tagSA2FCmdDeal& record, bool flag, uint8_t idx) {
    record.data[kGroupFlag] = flag ? 1 : 0;
    record.data[kGroupIdx] = flag ? idx : 0;
}

void fpgaRecord::resize(tagSA2FCmdDeal& record, size_t len) {
    record.data.resize(len, 0);
    bytes::putLE16(record.data.data() + kDataLen, static_cast<uint16_t>(len - tagSA2FCmdDeal::kHeadSize));
}

void fpgaRecord::append(SFrameWrapperList& out, const tagSA2FCmdDeal& record, const std::string& tag) {
    if (auto frame = CArmToFpgaFrame::sendSFrameWrapper_ex(record, tag)) {
        out.push_back(std::move(frame));
    }
}

void fpgaRecord::appendAll(SFrameWrapperList& out, SFrameWrapperList more) {
    out.splice(out.end(), more);
}

bool fpgaBoards::selectable(CSubBoardSimulator* board, bool checkAvailable) {
    if (!checkAvailable || board->isBoardAvailable()) {
        return true;
    }
    for (const auto& chip : board->getChipSimluators()) {
        if (chip.second != nullptr && chip.second->getUpgradeCheckCrcIng()) {
            return true;
        }
    }
    return false;
}

CBackBoardSimulator* fpgaBoards::backBoard() {
    auto backs = all<CBackBoardSimulator*>(true);
    return backs.empty() ? nullptr : backs.front();
}

std::vector<SBoard> fpgaBoards::outputBoardKeys(const std::vector<std::shared_ptr<COutputGroup>>& groups) {
    std::vector<SBoard> out;
    for (const auto& og : groups) {
        if (og == nullptr) {
            continue;
        }
        for (const SBoard& key : og->getOutputPort()->getOutputBoardKeys()) {
            out.push_back(key);
        }
    }
    return out;
}

// ---- the one builder ----

CArmToFpgaFrame::CArmToFpgaFrame(CDeviceSimulatorHelper* owner, const std::string& /*name*/)
    : m_owner(owner) {
    // A model that registers neither leaves them empty; their steps then add nothing.
    m_pllConfig.reset(
        CDifferenceTypeFactory::createDifferenceTypeObj<CArmToFpgaPLLConfig*>("CArmToFpgaPLLConfig"));
    m_videoExchange.reset(
        CDifferenceTypeFactory::createDifferenceTypeObj<CArmToFpgaVideoExchange*>("CArmToFpgaVideoExchange"));
}

CArmToFpgaFrame::~CArmToFpgaFrame() = default;

void CArmToFpgaFrame::log(const std::string& text) {
    spdlog::debug("CArmToFpgaFrame/{} ", text);
}

std::recursive_mutex& CArmToFpgaFrame::pushMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

tagSA2FCmdDeal tagSA2FCmdDeal::make(uint16_t slot, ESubBoardID boardType, uint8_t chipIdx, uint8_t intervalMs,
                                    const std::vector<uint8_t>& body) {
    tagSA2FCmdDeal r;
    r.slot = slot;
    r.boardType = boardType;
    r.chipIdx = chipIdx;
    r.interval = CframeIntervalUs(static_cast<uint32_t>(intervalMs) * 1000u);
    r.data.assign(kHeadSize, 0);
    r.data[0] = kMark;
    bytes::putLE16(r.data.data() + 1, slot);
    r.data[3] = intervalMs;
    r.data[6] = static_cast<uint8_t>(boardType);
    r.data[7] = chipIdx;
    bytes::putLE16(r.data.data() + 14, static_cast<uint16_t>(body.size()));
    r.data.insert(r.data.end(), body.begin(), body.end());
    return r;
}

std::shared_ptr<SFrameWrapper> CArmToFpgaFrame::sendSFrameWrapper_ex(const tagSA2FCmdDeal& record,
                                                                     const std::string& tag) {
    if (record.data.size() > tagSA2FCmdDeal::kMaxData) {
        // A cut frame would carry a head whose length lies; the FPGA gets none at all.
        spdlog::error("CArmToFpgaFrame::sendSFrameWrapper_ex {} len {} above {}, not sent", tag,
                      record.data.size(), tagSA2FCmdDeal::kMaxData);
        return nullptr;
    }
    auto frame = std::make_shared<SFrameWrapper>();
    frame->slot = record.slot;
    frame->boardType = static_cast<uint8_t>(record.boardType);
    frame->unsharedBandwithChipIdx =
        (record.boardType == ESubBoardID_MainBoard || record.boardType == ESubBoardID_BackBoard)
            ? record.chipIdx
            : 0;
    frame->channelType = FrameChannelType_ATF_LAN;
    const size_t len = record.data.size();
    uint8_t* buf = frame->allocate(kLinkHeaderSize + std::max<size_t>(len, kLinkHeaderSize));
    std::copy(record.data.begin(), record.data.begin() + static_cast<std::ptrdiff_t>(len),
              buf + kLinkHeaderSize);
    std::copy(std::begin(kRawHeader), std::end(kRawHeader), buf);
    if (len <= kLinkHeaderSize) {
        // The padded frame announces the padded data.
        bytes::putLE16(buf + kLinkHeaderSize + 14, 16);
    }
    frame->interval = record.interval;
    frame->previousInterval = record.previousInterval;
    frame->priority = record.priority;
    frame->ctlType = record.ctlType;
    frame->tag = tag;
    return frame;
}

void CArmToFpgaFrame::sendSFrameWrapper(const tagSA2FCmdDeal& record, const std::string& tag) {
    auto frame = sendSFrameWrapper_ex(record, tag);
    if (frame == nullptr) {
        return;
    }
    if (record.data.size() > tagSA2FCmdDeal::kHeadSize &&
        record.data[tagSA2FCmdDeal::kHeadSize] == kCmdBoardInfoRequest) {
        CSingleton<CLibevent>::getInstance().sendData(frame);
    } else {
        sendToLink(frame);
    }
    logTag(tag);
}

std::shared_ptr<SFrameWrapper> CArmToFpgaFrame::sendSFrameWrapperSPI(const tagSA2FCmdDeal& record,
                                                                     const std::string& tag) {
    static std::mutex spiMutex;
    std::lock_guard<std::mutex> lock(spiMutex);
    if (record.data.size() > tagSA2FCmdDeal::kMaxData) {
        spdlog::error("CArmToFpgaFrame::sendSFrameWrapperSPI {} len {} above {}, not sent", tag,
                      record.data.size(), tagSA2FCmdDeal::kMaxData);
        return nullptr;
    }
    auto frame = std::make_shared<SFrameWrapper>();
    frame->slot = record.slot;
    frame->boardType = static_cast<uint8_t>(record.boardType);
    frame->channelType = FrameChannelType_ATF_SPI;
    frame->assign(record.data.data(), record.data.size());
    frame->interval = record.interval;
    frame->priority = record.priority;
    frame->ctlType = record.ctlType;
    frame->tag = tag;
    logTag("sendSFrameWrapperSPI " + frame->toString());
    sendToLink(frame);
    return frame;
}

void CArmToFpgaFrame::sendToLink(const std::shared_ptr<SFrameWrapper>& frame) {
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setOutputFrame(frame);
    }
}

void CArmToFpgaFrame::sendNormalComposistSerialFrames(const SFrameWrapperList& frames) {
    constexpr _eFrameCompositeType kNormalComposite = 0;
    spdlog::info("{}, frames.size()={}", "sendNormalComposistSerialFrames", frames.size());
    if (frames.empty()) {
        return;
    }
    if (frames.size() == 1) {
        sendToLink(frames.front());
        return;
    }
    auto group = std::make_shared<COutputSerialFrame>(frames);
    group->setCpFrameType(kNormalComposite);
    sendOutputFrame(group);
}

void CArmToFpgaFrame::sendOutputFrame(const std::shared_ptr<COutputSerialFrame>& group) {
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setOutputFrame(std::static_pointer_cast<COutputBaseFrame>(group));
    }
}

SFrameWrapperList CArmToFpgaFrame::fiterSFrameWrapperList(SFrameWrapperList& frames, const SBoard& board) {
    SFrameWrapperList out;
    for (auto it = frames.begin(); it != frames.end();) {
        if ((*it)->slot == board.slot && (*it)->boardType == static_cast<uint8_t>(board.boardType)) {
            auto next = std::next(it);
            out.splice(out.end(), frames, it);
            it = next;
        } else {
            ++it;
        }
    }
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setDelayFrame_ex_Ms(CframeIntervalMs pause) {
    auto frame = std::make_shared<SFrameWrapper>();
    frame->channelType = FrameChannelType_ATF_LAN;
    frame->isDelayFrame = 1;
    frame->interval = CframeIntervalUs(pause.getValue() * fpgaRecord::kUsPerMs);
    log("setDelayFrame_ex_Ms");
    return {frame};
}

void CArmToFpgaFrame::sendFpgaDebugCmd(const uint8_t* data, uint16_t length) {
    if (data == nullptr || length < kMinDebugFrame || length > tagSA2FCmdDeal::kMaxData) {
        // Fewer bytes hold no slot, pause and board type; more do not fit one frame.
        spdlog::error("CArmToFpgaFrame::sendFpgaDebugCmd length {} outside {}..{}, not sent", length,
                      kMinDebugFrame, tagSA2FCmdDeal::kMaxData);
        return;
    }
    tagSA2FCmdDeal record;
    record.slot = bytes::getLE16(data + fpgaRecord::kSlot);
    record.boardType = static_cast<ESubBoardID>(data[fpgaRecord::kBoardType]);
    record.interval =
        CframeIntervalUs(static_cast<uint32_t>(data[fpgaRecord::kIntervalMs]) * fpgaRecord::kUsPerMs);
    record.data.assign(data, data + length);
    sendSFrameWrapper(record, "sendFpgaDebugCmd");
}

namespace {
std::vector<uint8_t> requestBody(uint16_t counter) {
    std::vector<uint8_t> b(kRequestDataLen, 0);
    b[0] = CArmToFpgaFrame::kCmdBoardInfoRequest;
    b[3] = 1;
    bytes::putLE16(b.data() + 4, kRequestPeriodMs);
    bytes::putLE16(b.data() + 6, counter);
    return b;
}
}  // namespace

void CArmToFpgaFrame::detectAllBoardInfo(uint8_t /*unused*/) {
    static uint16_t sendCnt = 0;
    auto r = tagSA2FCmdDeal::make(kBackBoardSlot, ESubBoardID_BackBoard, 0, kRequestIntervalMs,
                                  requestBody(sendCnt++));
    sendSFrameWrapper(r, "detectAllBoardInfo");
}

void CArmToFpgaFrame::detectFanCtrlBoardInfo() {
    auto r =
        tagSA2FCmdDeal::make(kBackBoardSlot, ESubBoardID_BackBoard, 0, kRequestIntervalMs, requestBody(0));
    r.interval = CframeIntervalUs(kFanBoardRequestIntervalMs * 1000u);
    sendSFrameWrapperSPI(r, "detectFanCtrlBoardInfo");
}

namespace {
// The fan target: the back board on the smallest chassis, the fan-control board elsewhere.
CBackBoardSimulator* fanBackBoard(uint16_t slot) {
    if (CDifferenceTypeFactory::getNowDeviceIDByJson() != EDeviceID_Sorrine) {
        return nullptr;
    }
    return dynamic_cast<CBackBoardSimulator*>(subBoardDirectory::find(slot, ESubBoardID_BackBoard, true));
}

tagSA2FCmdDeal rawRecord(uint16_t slot, ESubBoardID type, const std::vector<uint8_t>& data,
                         int32_t intervalMs) {
    tagSA2FCmdDeal r;
    r.slot = slot;
    r.boardType = type;
    r.data = data;
    r.interval = CframeIntervalUs(static_cast<uint32_t>(intervalMs) * 1000u);
    return r;
}
}  // namespace

void CArmToFpgaFrame::SendFanCtrlInfo(uint16_t slot) {
    CBackBoardSimulator* back = fanBackBoard(slot);
    if (back == nullptr) {
        return;
    }
    auto data = back->GetFanCtrl2FpgaData();
    if (data.empty()) {
        return;
    }
    spdlog::debug("CArmToFpgaFrame::SendFanCtrlInfo back board slot {}", back->GetSlotToFPGA());
    sendSFrameWrapper(rawRecord(back->GetSlotToFPGA(), back->GetBoardType(), data, kFanFrameIntervalMs),
                      "SendFanCtrlInfo");
}

void CArmToFpgaFrame::SendFanHeartBeatInfo(uint16_t slot) {
    CBackBoardSimulator* back = fanBackBoard(slot);
    if (back == nullptr) {
        return;
    }
    auto data = back->GetFanHeartBeatData();
    if (data.empty()) {
        return;
    }
    sendSFrameWrapper(rawRecord(kBackBoardSlot, ESubBoardID_BackBoard, data, kFanFrameIntervalMs),
                      "SendFanHeartBeatInfo");
}

void CArmToFpgaFrame::SendBP_EXTFanCtrlInfo(const std::vector<uint8_t>& data) {
    auto backs = subBoardDirectory::all<CBackBoardSimulator*>(true);
    if (backs.size() != 1 || data.size() > tagSA2FCmdDeal::kMaxData) {
        return;
    }
    sendSFrameWrapper(rawRecord(backs.front()->GetSlotToFPGA(), backs.front()->GetBoardType(), data, 1),
                      "SendBP_EXTFanCtrlInfo");
}

uint8_t CArmToFpgaFrame::fpgaFlashSubCmd(uint8_t subCmd) {
    switch (subCmd) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 17:
            return subCmd;
        case 5:
            return 6;
        case 6:
            return 7;
        case 7:
            return 9;
        default:
            return 0;
    }
}

void CArmToFpgaFrame::OpFlashAllSpeed(uint16_t slot, ESubBoardID boardType, const SOpFlashKey& key) {
    if (key.data.size() > kMaxFlashData) {
        spdlog::warn("CArmToFpgaFrame::OpFlashAllSpeed flash_key.data.size(){}", key.data.size());
        return;
    }
    uint16_t headSlot = kAnySlot;
    if (slot != kAnySlot) {
        CSubBoardSimulator* board = subBoardDirectory::find(slot, boardType, true);
        if (board == nullptr) {
            spdlog::warn("can't find SubBoard:slot {} type {}", slot, static_cast<int>(boardType));
            return;
        }
        headSlot = board->GetSlotToFPGA();
    }
    std::vector<uint8_t> body(kFlashHeadData, 0);
    body[0] = kCmdFlash;
    body[1] = fpgaFlashSubCmd(key.subCmd);
    body[2] = key.paramType;
    bytes::putLE32(body.data() + 6, key.offset);
    bytes::putLE32(body.data() + 14, key.reserved);
    bytes::putLE32(body.data() + 22, key.length);
    bytes::putLE16(body.data() + 42, static_cast<uint16_t>(key.data.size()));
    body.insert(body.end(), key.data.begin(), key.data.end());
    auto r =
        tagSA2FCmdDeal::make(headSlot, boardType, 0, static_cast<uint8_t>(key.interval.getValue()), body);
    // Only the head addresses the board.
    r.slot = 0;
    r.boardType = ESubBoardID_None;
    r.interval = CframeIntervalUs(static_cast<uint32_t>(key.interval.getValue()) * 1000u);
    static_assert(kFlashFrameFixed == tagSA2FCmdDeal::kHeadSize + kFlashHeadData, "flash frame layout");
    sendSFrameWrapper(r, "OpFlashAllSpeed");
}

void CArmToFpgaFrame::A2FOpFlashAllSpeed(uint16_t slot, ESubBoardID boardType, uint8_t subCmd,
                                         uint8_t paramType, uint32_t p1, uint32_t p2, uint32_t p3,
                                         uint16_t length, const uint8_t* data) {
    SOpFlashKey key;
    key.subCmd = subCmd;
    key.paramType = paramType;
    key.offset = p1;
    key.reserved = p2;
    key.length = p3;
    if (data != nullptr) {
        key.data.assign(data, data + length);
    }
    OpFlashAllSpeed(slot, boardType, key);
}

void CArmToFpgaFrame::setInvalidFrame() {
    // The FPGA drops frames of the invalid type; a full burst of them flushes whatever partial
    // frame the raw link still holds before the power-on parameters follow.
    constexpr uint8_t kInvalidHeadChip = 1;
    constexpr uint8_t kNoInterval = 0;
    std::vector<uint8_t> body(kInvalidFrameDataLen, 0);
    tagSA2FCmdDeal record =
        tagSA2FCmdDeal::make(kBackBoardSlot, ESubBoardID_BackBoard, kInvalidHeadChip, kNoInterval, body);
    record.chipIdx = 0;
    record.interval = CframeIntervalUs(0);
    std::list<std::shared_ptr<SFrameWrapper>> burst;
    for (size_t i = 0; i < kInvalidFrameCount; ++i) {
        burst.push_back(sendSFrameWrapper_ex(record, "setInvalidFrame"));
    }
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setOutputFrame(
            std::static_pointer_cast<COutputBaseFrame>(std::make_shared<COutputSerialFrame>(burst)));
    }
    logTag("setInvalidFrame");
}
