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
    spdlog::debug("CArmToFpgaFrame/{} ", tag);
}

}  // namespace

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

CArmToFpgaFrame& CArmToFpgaFrame::getInstance() {
    static CArmToFpgaFrame frame;
    return frame;
}

std::shared_ptr<SFrameWrapper> CArmToFpgaFrame::sendSFrameWrapper_ex(const tagSA2FCmdDeal& record,
                                                                     const std::string& tag) {
    auto frame = std::make_shared<SFrameWrapper>();
    frame->slot = record.slot;
    frame->boardType = static_cast<uint8_t>(record.boardType);
    frame->unsharedBandwithChipIdx =
        (record.boardType == ESubBoardID_MainBoard || record.boardType == ESubBoardID_BackBoard)
            ? record.chipIdx
            : 0;
    frame->channelType = FrameChannelType_ATF_LAN;
    const size_t len = std::min(record.data.size(), tagSA2FCmdDeal::kMaxData);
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
    auto frame = std::make_shared<SFrameWrapper>();
    frame->slot = record.slot;
    frame->boardType = static_cast<uint8_t>(record.boardType);
    frame->channelType = FrameChannelType_ATF_SPI;
    frame->assign(record.data.data(), std::min(record.data.size(), tagSA2FCmdDeal::kMaxData));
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

std::set<EFpgaParamKind>& CArmToFpgaFrame::getPowerOnParamFlag() {
    static std::set<EFpgaParamKind> kinds;
    return kinds;
}

void CArmToFpgaFrame::SetParamToFpga(const std::set<EFpgaParamKind>& kinds,
                                     const std::vector<std::shared_ptr<COutputGroup>>& groups, bool powerOn) {
    spdlog::info("{}::{}, outputGroups.size={}, bPowon={}", "CArmToFpgaFrame", "SetParamToFpga",
                 groups.size(), powerOn);
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_sentParams.push_back({kinds, groups.size(), powerOn});
}

void CArmToFpgaFrame::recordPowerOn(SPowerOnSend send) {
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_powerOnSends.push_back(std::move(send));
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

void CArmToFpgaFrame::paramInitStartPowerOn(const std::vector<std::shared_ptr<COutputGroup>>& groups) {
    std::set<EFpgaParamKind> kinds = getPowerOnParamFlag();
    kinds.insert(kLayerFrames);
    SetParamToFpga(kinds, groups, true);
    recordPowerOn({EPowerOnStep::StartPowerOn, groups.size(), {}});
}

void CArmToFpgaFrame::paramInitEndPowerOn(const std::vector<std::shared_ptr<COutputGroup>>& groups) {
    recordPowerOn({EPowerOnStep::EndPowerOn, groups.size(), {}});
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    CDualMachineHoStandby* standby = helper != nullptr ? helper->getDualMachineHoStandby() : nullptr;
    if (standby != nullptr && standby->getFuncEnable() != 0) {
        setDisableOutputPort();
    }
}

void CArmToFpgaFrame::setDisableOutputPort() {
    spdlog::info("CArmToFpgaFrame::setDisableOutputPort_ex(void)");
    std::vector<SBoard> keys;
    for (CSubBoardSimulator* board : subBoardDirectory::boards(true)) {
        if (board->GetBoardSet() != EBoardSET_Output) {
            continue;
        }
        spdlog::info("setDisableOutputPort_ex: slot={}", board->GetSlot());
        keys.push_back(board->getBoardKey());
    }
    recordPowerOn({EPowerOnStep::DisableOutputPorts, 0, std::move(keys)});
    logTag("setDisableOutputPort_ex");
}
