#include <algorithm>

#include "core/factory/CObjectFactory.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/fanBoard/CDetect00f5.h"
#include "platform/ByteOrder.h"

namespace {

// Header (A2H::tagSAnsFanBoardFanInfoHeader).
constexpr size_t kOffEntrySize = 8;
constexpr size_t kOffEntryCount = 12;
constexpr size_t kOffChangeReason = 14;
// Entry (A2H::tagSAnsFanBoardFanInfoData).
constexpr size_t kOffSlot = 0;
constexpr size_t kOffBoardType = 2;
constexpr size_t kOffNumberInBoard = 8;
constexpr size_t kOffValid = 12;
constexpr size_t kOffModel = 13;
constexpr size_t kOffMaxSpeed = 14;
constexpr size_t kOffRunSpeed = 21;  // not aligned: the host reads the record as packed
constexpr size_t kOffWorkMode = 23;
// Back-plane fans are all of model 0, whose top speed the host shows as the scale.
constexpr uint8_t kBackPlaneFanModel = 0;
constexpr uint16_t kBackPlaneFanMaxSpeed = 4500;

bool listed(const std::vector<SBoard>& boards, uint16_t slot, ESubBoardID type) {
    return std::any_of(boards.begin(), boards.end(),
                       [&](const SBoard& b) { return b.slot == slot && b.boardType == type; });
}

}  // namespace

std::vector<SBoard> CDetect00f5::getFanBoards() {
    std::vector<SBoard> out;
    if (m_detectData == nullptr) {
        return out;
    }
    const uint8_t count = m_detectData[kOffRequestCount];
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t* e = m_detectData + kOffRequestBoards + i * kRequestBoardSize;
        out.emplace_back(bytes::getLE16(e), static_cast<ESubBoardID>(e[2]));
    }
    return out;
}

std::vector<SBoard> CUpload00f5::getFanBoards() {
    // \todo the fan-control boards (type 251) come first once they have a model.
    std::vector<SBoard> out;
    for (CBackBoardSimulator* b : subBoardDirectory::all<CBackBoardSimulator*>(true)) {
        out.emplace_back(b->GetSlot(), b->GetBoardType());
    }
    return out;
}

uint32_t CDetect00f5::doDetect() {
    uint32_t offset = 0;
    uint8_t* head = nextRecord(offset, kHeaderSize, "A2H::tagSAnsFanBoardFanInfoHeader");
    if (head == nullptr) {
        return 0;
    }
    bytes::putLE32(head + kOffEntrySize, kEntrySize);
    head[kOffChangeReason] = static_cast<uint8_t>(CFpgaFanSimulator::getFanWorkModelChangeReason());
    const std::vector<SBoard> wanted = getFanBoards();
    const bool onlyRunning = CDifferenceTypeFactory::getNowDeviceIDByJson() == EDeviceID_Sorrine;
    uint16_t entries = 0;
    for (CBackBoardSimulator* board : subBoardDirectory::all<CBackBoardSimulator*>(true)) {
        if (!listed(wanted, board->GetSlot(), board->GetBoardType())) {
            continue;
        }
        uint8_t number = 0;
        for (CBackBoardSimulator::Fan* fan : board->GetFansInfo()) {
            if (onlyRunning && fan->GetFanValid() == 0) {
                continue;
            }
            ++entries;
            bytes::putLE16(head + kOffEntryCount, entries);
            uint8_t* e = nextRecord(offset, kEntrySize, "A2H::tagSAnsFanBoardFanInfoData");
            if (e == nullptr) {
                return 0;
            }
            bytes::putLE16(e + kOffSlot, board->GetSlot());
            e[kOffBoardType] = static_cast<uint8_t>(board->GetBoardType());
            e[kOffNumberInBoard] = number++;
            e[kOffValid] = fan->GetFanValid() != 0 ? 1 : 0;
            e[kOffModel] = kBackPlaneFanModel;
            bytes::putLE16(e + kOffMaxSpeed, kBackPlaneFanMaxSpeed);
            bytes::putLE16(e + kOffRunSpeed,
                           static_cast<uint16_t>(std::min<uint32_t>(fan->GetFanRunSpeed(), 0xFFFF)));
            e[kOffWorkMode] = static_cast<uint8_t>(fan->GetFanWorkMode());
        }
    }
    writeBlockHeader(head, m_detectCode, static_cast<uint16_t>(offset));
    return offset;
}

REGISTER_CLASS_BY_NAME(CDetect00f5);
REGISTER_CLASS_BY_NAME(CUpload00f5);
