#include <spdlog/spdlog.h>

#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"

namespace {
constexpr size_t kDebugOffSlot = 1;
constexpr size_t kDebugOffIntervalMs = 3;
constexpr size_t kDebugOffBoardType = 6;
constexpr uint8_t kResetErrCodeIntervalMs = 1;
constexpr size_t kCalibrationShieldBytes = 19;
}  // namespace

void CArmToFpgaFrame::sendFpgaDebugCmd(const uint8_t* data, uint16_t length) {
    // Shorter bytes cannot hold the frame head the FPGA routes by; longer ones do not fit a frame.
    if (data == nullptr || length < kMinDebugFrame || length > tagSA2FCmdDeal::kMaxData) {
        spdlog::error("sendFpgaDebugCmd: {} bytes refused (a debug frame holds {} to {})", length,
                      kMinDebugFrame, tagSA2FCmdDeal::kMaxData);
        return;
    }
    tagSA2FCmdDeal record;
    record.slot = bytes::getLE16(data + kDebugOffSlot);
    record.boardType = static_cast<ESubBoardID>(data[kDebugOffBoardType]);
    record.interval = CframeIntervalUs(static_cast<uint32_t>(data[kDebugOffIntervalMs]) * 1000u);
    record.data.assign(data, data + length);
    sendSFrameWrapper(record, "sendFpgaDebugCmd");
}

void CArmToFpgaFrame::resetErrCode(uint16_t slot, ESubBoardID boardType, uint8_t chipIdx) {
    std::vector<CSubBoardSimulator*> found;
    for (CSubBoardSimulator* board : subBoardDirectory::boards(true)) {
        if (board->GetSlot() == slot && board->GetBoardType() == boardType) {
            found.push_back(board);
        }
    }
    spdlog::error("lst size = {}", found.size());
    for (CSubBoardSimulator* board : found) {
        std::vector<uint8_t> body(kResetErrCodeFrame - tagSA2FCmdDeal::kHeadSize, 0);
        body[0] = kCmdResetErrCode;
        sendSFrameWrapper(tagSA2FCmdDeal::make(board->GetSlot(), board->GetBoardType(), chipIdx,
                                               kResetErrCodeIntervalMs, body),
                          "resetErrCode");
    }
}

void CArmToFpgaFrame::setNetportBright() {
    // \todo the per-port brightness frames come with the output brightness frames; until then the
    // request is recorded so its callers can be checked.
    recordDeviceCommand({"setNetportBright", {}});
}

void CArmToFpgaFrame::setCalibratShield(uint8_t mode, const uint8_t* buffer, int length) {
    // \todo the 0x57 frames to every chip of every output board come with the low-level frames;
    // until then the request is recorded as received.
    std::vector<uint8_t> data{mode};
    if (buffer != nullptr && length > 0) {
        data.insert(data.end(), buffer, buffer + std::min<size_t>(length, kCalibrationShieldBytes));
    }
    getInstance().recordDeviceCommand({"setCalibratShield", std::move(data)});
}

std::set<EFpgaParamKind> CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory() {
    std::set<EFpgaParamKind> kinds;
    const std::pair<EFpgaParamKind, EFpgaParamKind> ranges[] = {
        {0, 10},  {14, 17}, {19, 24}, {26, 28}, {30, 30}, {33, 34},
        {36, 37}, {39, 40}, {44, 57}, {63, 68}, {75, 78},
    };
    for (const auto& [first, last] : ranges) {
        for (EFpgaParamKind k = first; k <= last; ++k) {
            kinds.insert(k);
        }
    }
    return kinds;
}

void CArmToFpgaFrame::recordDeviceCommand(SDeviceCommandSend send) {
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_deviceCommandSends.push_back(std::move(send));
}
