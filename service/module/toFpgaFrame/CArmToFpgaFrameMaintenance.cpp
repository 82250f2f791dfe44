// Frames of maintenance work on single boards: low-level flash, calibration shield, the front
// light relay, EDID requests and the main board's HDMI receiver configuration.
#include <algorithm>
#include <cstring>
#include <map>

#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/output/COutputFrames.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "module/subBoard/mainBoard/CRkToArmPowerFrame.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"
#include "utils/device/it6805.h"

namespace {

// The 16-byte frame head.
constexpr uint8_t kMark = 1;
constexpr size_t kHeadSlot = 1;
constexpr size_t kHeadInterval = 3;
constexpr size_t kHeadBoardType = 6;
constexpr size_t kHeadChipIdx = 7;
constexpr size_t kHeadDataLen = 14;
constexpr uint16_t kEverySlot = 0xFFFF;
constexpr uint32_t kUsPerMs = 1000;

// Low-level flash data by sub-command.
constexpr uint8_t kLowSubErase = 0x32;
constexpr uint8_t kLowSubWrite = 0x86;
constexpr uint8_t kLowSubCheck = 0x87;
constexpr size_t kLowEraseLen = 19;
constexpr size_t kLowWriteLen = 262;
constexpr size_t kLowCheckLen = 14;
constexpr size_t kLowPlainLen = 6;
constexpr size_t kLowValue = 2;
constexpr size_t kLowEraseLength = 15;
constexpr size_t kLowWriteData = 6;
constexpr size_t kLowWriteDataLen = 256;
constexpr size_t kLowCheckLength = 6;
constexpr size_t kLowCheckData = 10;
constexpr size_t kLowCheckDataLen = 4;

// Calibration shield: 29 data bytes, the mode at 9 and five shield bytes from 10.
constexpr size_t kShieldLen = 29;
constexpr size_t kShieldMode = 9;
constexpr size_t kShieldBytes = 10;
constexpr size_t kShieldCount = 5;
constexpr uint8_t kShieldIntervalMs = 1;

// Front light: the relay header, then the message.
constexpr size_t kLightHeaderLen = 4;
constexpr uint8_t kLightRelay = 1;
constexpr uint8_t kLightIntervalMs = 1;
// The main board's FPGA relays the message to the light board.
constexpr uint16_t kLightRelaySlot = kMainBoardSlot;

// EDID request: 19 bytes, the port's index on its board at 2.
constexpr size_t kEdidLen = 19;
constexpr size_t kEdidPortIdx = 2;
constexpr uint32_t kEdidIntervalUs = 100000;
constexpr EBoardChipType kVideoOutputChipType = EBoardChipType_ARM;

// HDMI receiver configuration: 305 data bytes and a checksum over everything before it.
constexpr size_t kIteFrameLen = 321;
constexpr uint16_t kIteDataLen = 305;
constexpr uint32_t kIteIntervalUs = 10000;
constexpr size_t kIteHeadByte4 = 4;
constexpr size_t kIteSubA = 18;
constexpr size_t kIteSubB = 21;
constexpr size_t kIteColourA = 38;
constexpr size_t kIteColourB = 39;
constexpr size_t kIteTimingA = 51;
constexpr size_t kIteTimingB = 52;
constexpr size_t kIteTiming = 53;
constexpr size_t kSrcColourA = 17;
constexpr size_t kSrcColourB = 18;
constexpr size_t kSrcTimingA = 30;
constexpr size_t kSrcTimingB = 31;
constexpr size_t kSrcTiming = 32;
constexpr size_t kSrcTimingLen = 64;

// A cleared command record whose frame carries `dataLen` data bytes after its head.
tagSA2FCmdDeal clearedRecord(size_t dataLen) {
    tagSA2FCmdDeal r;
    r.priority = 1;
    r.ctlType = FrameControlType_UNKNOWN;
    r.sendEnable = 1;
    r.data.assign(tagSA2FCmdDeal::kHeadSize + dataLen, 0);
    r.data[0] = kMark;
    bytes::putLE16(r.data.data() + kHeadDataLen, static_cast<uint16_t>(dataLen));
    return r;
}

void address(tagSA2FCmdDeal& r, uint16_t slot, ESubBoardID boardType, uint8_t chipIdx, uint8_t intervalMs) {
    bytes::putLE16(r.data.data() + kHeadSlot, slot);
    r.data[kHeadInterval] = intervalMs;
    r.data[kHeadBoardType] = static_cast<uint8_t>(boardType);
    r.data[kHeadChipIdx] = chipIdx;
}

uint8_t* body(tagSA2FCmdDeal& r) {
    return r.data.data() + tagSA2FCmdDeal::kHeadSize;
}

void log(const std::string& tag) {
    spdlog::debug("CArmToFpgaFrame/{} ", tag);
}

}  // namespace

void CArmToFpgaFrame::sLowUpgrade(uint16_t slot, ESubBoardID boardType, EBoardChipType /*chipType*/,
                                  uint8_t chipIdx, uint8_t subCmd, uint32_t value, uint32_t length,
                                  const uint8_t* buffer, size_t bufferLen, CframeIntervalMs interval,
                                  EFrameChannelType channel) {
    uint16_t destination = kEverySlot;
    if (slot != kEverySlot) {
        CSubBoardSimulator* board = subBoardDirectory::find(slot, boardType, true);
        if (board == nullptr) {
            spdlog::warn("{}: No board found, slot={}, boardType={}", "sLowUpgrade", slot,
                         static_cast<int>(boardType));
            return;
        }
        destination = board->GetSlotToFPGA();
    }
    if (buffer == nullptr) {
        bufferLen = 0;
    }
    size_t dataLen = kLowPlainLen;
    if (subCmd == kLowSubErase) {
        dataLen = kLowEraseLen;
    } else if (subCmd == kLowSubWrite) {
        dataLen = kLowWriteLen;
    } else if (subCmd == kLowSubCheck) {
        dataLen = kLowCheckLen;
    }
    tagSA2FCmdDeal r = clearedRecord(dataLen);
    const auto intervalMs = static_cast<uint8_t>(interval.getValue() & 0xFF);
    address(r, destination, boardType, chipIdx, intervalMs);
    r.slot = destination;
    r.boardType = boardType;
    r.chipIdx = chipIdx;
    r.interval = CframeIntervalUs(static_cast<uint32_t>(interval.getValue()) * kUsPerMs);
    uint8_t* d = body(r);
    d[0] = kCmdLowUpgrade;
    d[1] = subCmd;
    bytes::putLE32(d + kLowValue, value);
    // A buffer shorter than the frame's data field leaves the rest zero.
    if (subCmd == kLowSubErase) {
        bytes::putLE32(d + kLowEraseLength, length);
    } else if (subCmd == kLowSubWrite) {
        std::memcpy(d + kLowWriteData, buffer == nullptr ? d : buffer, std::min(bufferLen, kLowWriteDataLen));
    } else if (subCmd == kLowSubCheck) {
        bytes::putLE32(d + kLowCheckLength, length);
        std::memcpy(d + kLowCheckData, buffer == nullptr ? d : buffer, std::min(bufferLen, kLowCheckDataLen));
    }
    switch (channel) {
        case FrameChannelType_ATF_SPI:
            sendSFrameWrapperSPI(r, "sLowUpgrade");
            break;
        case FrameChannelType_ARM_IIC7:
            CRkToArmPowerFrame::sendSFrameWrapperIIC7(r, "sLowUpgrade");
            break;
        case FrameChannelType_ATF_LAN:
            sendSFrameWrapper(r, "sLowUpgrade");
            break;
        default:
            break;
    }
    log("sLowUpgrade");
}

void CArmToFpgaFrame::setCalibratShield(uint8_t mode, const uint8_t* buffer, int length) {
    // A negative or missing buffer carries no shield bytes (nothing to read there).
    const size_t n = (buffer == nullptr || length < 0) ? 0 : static_cast<size_t>(length);
    const size_t k = std::min(n, kShieldCount);
    uint8_t shield[kShieldCount] = {};
    if ((mode & 0x01u) != 0) {
        std::memcpy(shield, buffer == nullptr ? shield : buffer, k);
    } else if (k > 0) {
        std::fill(shield, shield + k, (buffer[0] & 0x01u) != 0 ? 0xFF : 0x00);
    }
    std::list<std::shared_ptr<SFrameWrapper>> all;
    for (auto* board : subBoardDirectory::all<COutputBoardSimulator*>(true)) {
        // One frame per chip that carries ports, in chip order.
        std::map<uint8_t, bool> chips;
        for (CAbstractPortSimulator* p : board->getPortSimulators<CAbstractPortSimulator*>()) {
            chips[p->GetChipIdx().getValue()] = true;
        }
        for (const auto& chip : chips) {
            tagSA2FCmdDeal r = clearedRecord(kShieldLen);
            address(r, board->GetSlotToFPGA(), board->GetBoardType(), chip.first, kShieldIntervalMs);
            r.slot = board->GetSlotToFPGA();
            r.boardType = board->GetBoardType();
            r.chipIdx = chip.first;
            r.interval = CframeIntervalUs(kShieldIntervalMs * kUsPerMs);
            uint8_t* d = body(r);
            d[0] = kCmdCalibrateShield;
            d[kShieldMode] = mode;
            std::copy(shield, shield + kShieldCount, d + kShieldBytes);
            all.push_back(sendSFrameWrapper_ex(r, "setCalibratShield"));
        }
    }
    if (all.empty()) {
        return;
    }
    if (CDataManager* dm = CCenterManager::getInstance().getDataManager()) {
        dm->setOutputFrame(
            std::static_pointer_cast<COutputBaseFrame>(std::make_shared<COutputParallelFrame>(all)));
    }
    log("setCalibratShield");
}

std::list<std::shared_ptr<SFrameWrapper>> CArmToFpgaFrame::sendFrontLightControlFrame(const uint8_t* buffer,
                                                                                      int length) {
    if (buffer == nullptr || length < 0 || static_cast<size_t>(length) > kMaxFrontLightBytes) {
        spdlog::error("sendFrontLightControlFrame: {} bytes do not fit one frame", length);
        return {};
    }
    const auto n = static_cast<size_t>(length);
    tagSA2FCmdDeal r = clearedRecord(kLightHeaderLen + n);
    address(r, kLightRelaySlot, ESubBoardID_FrontLight, 0, kLightIntervalMs);
    r.slot = kLightRelaySlot;
    r.boardType = ESubBoardID_FrontLight;
    r.interval = CframeIntervalUs(kLightIntervalMs * kUsPerMs);
    uint8_t* d = body(r);
    d[0] = kCmdFrontLight;
    d[1] = kLightRelay;
    std::memcpy(d + kLightHeaderLen, buffer, n);
    std::list<std::shared_ptr<SFrameWrapper>> out{sendSFrameWrapper_ex(r, "sendFrontLightControlFrame")};
    log("sendFrontLightControlFrame");
    return out;
}

void CArmToFpgaFrame::detectEDID(uint16_t& count) {
    spdlog::info("CArmToFpgaFrame::detectEDID - begin");
    tagSA2FCmdDeal r = clearedRecord(kEdidLen);
    r.interval = CframeIntervalUs(kEdidIntervalUs);
    for (auto* board : subBoardDirectory::all<CVideoOutputBoardSimulator*>(true)) {
        const SAllChipIdx firstVideoChip = board->getAllChipIdx(kVideoOutputChipType, SSameTypeChipIdx(0));
        for (auto* port : board->getPortSimulators<CVideoOutputPortSimulator*>()) {
            if (!port->displayAttached()) {
                continue;
            }
            ++count;
            const uint8_t chip = static_cast<uint8_t>(board->GetBoardType()) ==
                                         CVideoOutputBoardSimulator::kPerPortChipBoardType
                                     ? port->GetChipIdx().getValue()
                                     : firstVideoChip.getValue();
            // Only the head names the board; the record's own destination stays empty.
            address(r, board->GetSlot(), board->GetBoardType(), chip, 0);
            uint8_t* d = body(r);
            d[0] = kCmdEdidRequest;
            d[kEdidPortIdx] = port->GetPortIdxToBoard();
            sendSFrameWrapper(r, "detectEDID");
            spdlog::info("CArmToFpgaFrame::detectEDID  slot={}, boardtype={},  videoIdx={}", board->GetSlot(),
                         static_cast<int>(board->GetBoardType()), port->GetPortIdxToBoard());
        }
    }
    spdlog::info("CArmToFpgaFrame::detectEDID - over total Cnt: {}", count);
}

void CArmToFpgaFrame::sendITE6805Config() {
    auto* main = subBoardDirectory::first<CMainBoardSimulator*>(true);
    if (main == nullptr) {
        return;
    }
    const std::array<uint8_t, kRK3399InputVideoInfoSize> source = g_RK3399inputVideoInfo;
    tagSA2FCmdDeal r = clearedRecord(kIteDataLen);
    address(r, main->GetSlotToFPGA(), main->GetBoardType(), 0, 0);
    r.data[kIteHeadByte4] = 1;
    r.data[tagSA2FCmdDeal::kHeadSize] = kCmdIte6805Config;
    r.data[kIteSubA] = 1;
    r.data[kIteSubB] = 1;
    r.data[kIteColourA] = source[kSrcColourA];
    r.data[kIteColourB] = source[kSrcColourB];
    r.data[kIteTimingA] = source[kSrcTimingA];
    r.data[kIteTimingB] = source[kSrcTimingB];
    std::copy(source.begin() + kSrcTiming, source.begin() + kSrcTiming + kSrcTimingLen,
              r.data.begin() + kIteTiming);
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < kIteFrameLen; ++i) {
        sum = static_cast<uint8_t>(sum + r.data[i]);
    }
    r.data[kIteFrameLen - 1] = sum;
    r.slot = main->GetSlotToFPGA();
    r.boardType = main->GetBoardType();
    r.chipIdx = 0;
    r.interval = CframeIntervalUs(kIteIntervalUs);
    r.previousInterval = CframeIntervalUs(0);
    sendSFrameWrapperSPI(r, "sendITE6805Config");
}
