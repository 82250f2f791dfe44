#include "module/subBoard/CentralControlBoard/CCentralBoardInfoProcessor.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "core/frame/SFrameWrapper.h"
#include "module/subBoard/CentralControlBoard/CCentralControlAnswers.h"
#include "module/subBoard/CentralControlBoard/CCentralControlBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace {

constexpr size_t kOffSlot = 1;
constexpr size_t kOffBoardType = 6;
constexpr size_t kOffResult = 42;
constexpr size_t kOffIrCode = 43;
constexpr size_t kOffIrCodeLen = kOffIrCode + 8;
constexpr uint8_t kResultLearned = 1;

CCentralControlBoardSimulator* boardInSlot(uint16_t slot) {
    for (auto* b : subBoardDirectory::all<CCentralControlBoardSimulator*>(true)) {
        if (b->GetSlot() == slot) {
            return b;
        }
    }
    return nullptr;
}

std::shared_ptr<IDataToHost> learnState(const SBoard& board) {
    auto push = std::make_shared<CUpload08d0>("CUpload08d0");
    push->setSubBoards({board});
    return push;
}

// The learned code of a packet; none when its code runs past the packet.
bool readIrCode(const SFrameWrapper& frame, tagSIRCommandInfo& ir) {
    const uint8_t* d = frame.data.get();
    if (frame.bufferSize < kOffIrCode + tagSIRCommandInfo::kFixedSize) {
        return false;
    }
    const uint32_t n = bytes::getLE32(d + kOffIrCodeLen);
    const size_t codeStart = kOffIrCode + tagSIRCommandInfo::kFixedSize;
    if (n > frame.bufferSize - codeStart) {
        return false;
    }
    ir.protocolType = d[kOffIrCode];
    ir.addressCode = d[kOffIrCode + 1];
    ir.controlCode = d[kOffIrCode + 2];
    ir.carrierFrequency = bytes::getLE32(d + kOffIrCode + 3);
    ir.repeatCount = d[kOffIrCode + 7];
    ir.code.assign(d + codeStart, d + codeStart + n);
    return true;
}

}  // namespace

int CCentralBoardInfoProcessor::processCentralBoardResponseCommand(const Packets&) {
    return 0;
}

bool CCentralBoardInfoProcessor::processCentralBoardResponseIrLearnResult(const Packets& packets) {
    for (const auto& frame : packets) {
        if (!frame || !frame->data) {
            continue;
        }
        const uint8_t* d = frame->data.get();
        const uint16_t slot = bytes::getLE16(d + kOffSlot);
        const SBoard key(slot, static_cast<ESubBoardID>(d[kOffBoardType]));
        CCentralControlBoardSimulator* board = boardInSlot(slot);
        if (board == nullptr) {
            spdlog::error("IR learn result not found for slot=0x{:02x}", slot);
            return false;
        }
        // The learning's time-out task has no place to run yet (the timed tasks come with the
        // board's timed commands), so there is none to remove here.
        const int64_t now =
            std::chrono::duration_cast<std::chrono::seconds>(platform::clock().wallNow().time_since_epoch())
                .count();
        const int64_t start = board->getIRLearnStartTime();
        if (start >= 1 && now - start >= kIrLearnTimeoutS) {
            spdlog::warn("IR learn result received but timeout, slot=0x{:02x}", slot);
            board->setIRLearnResult(CCentralControlBoardSimulator::IrLearnResult_Failed);
            board->setIRLearnStatus(CCentralControlBoardSimulator::IrLearnStatus_Idle);
            IDataToHost::pushSharedPtrToHost({learnState(key)}, UM_Queued);
            continue;
        }
        tagSIRCommandInfo ir;
        if (frame->bufferSize > kOffResult && d[kOffResult] == kResultLearned) {
            if (!readIrCode(*frame, ir)) {
                spdlog::error(
                    "IR learn result of slot=0x{:02x} holds a code longer than its {} bytes; dropped", slot,
                    frame->bufferSize);
                continue;
            }
            spdlog::info("IR learn time less than 60s and success");
            board->setIRLearnResult(CCentralControlBoardSimulator::IrLearnResult_Learned);
            board->setIRLearnStatus(CCentralControlBoardSimulator::IrLearnStatus_Idle);
            board->setTmpIRCommandInfo(ir);
            IDataToHost::pushSharedPtrToHost({learnState(key), std::make_shared<CUpload09d0>("CUpload09d0")},
                                             UM_Queued);
        } else {
            spdlog::error("IR learn time less than 60s but failed");
            board->setIRLearnResult(CCentralControlBoardSimulator::IrLearnResult_Failed);
            board->setIRLearnStatus(CCentralControlBoardSimulator::IrLearnStatus_Idle);
            IDataToHost::pushSharedPtrToHost({learnState(key)}, UM_Queued);
        }
    }
    return true;
}
