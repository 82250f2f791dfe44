#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/subBoard/chip/CChipSimulator.h"

namespace {
constexpr size_t kRequestSize = 15;
constexpr size_t kOffChipType = 6;
constexpr size_t kOffChipIdx = 7;
constexpr size_t kOffSign = 12;
constexpr size_t kOffTemperature = 13;
constexpr uint8_t kChipRk = 5;
constexpr uint8_t kChipRkSecond = 8;
// The preview board's place and identity when it reports before any status sweep named it.
constexpr uint16_t kPreviewSlot = 224;
constexpr uint8_t kPreviewIdRk = 0xC0;
constexpr uint8_t kPreviewIdRkSecond = 0xC1;
// The record the board keeps: the RK3588 is chip 1 of the preview board, of chip type 2.
constexpr uint8_t kRecordChipType = 2;
constexpr uint8_t kRecordAllChipIdx = 1;
constexpr uint16_t kSignZero = 3;
constexpr uint16_t kSignOther = 1;

CSubBoardSimulator* previewBoard() {
    for (CSubBoardSimulator* board : subBoardDirectory::boards(false)) {
        if (board->GetBoardSet() == EBoardSET_Preview) {
            return board;
        }
    }
    return nullptr;
}
}  // namespace

// Temperature of the preview board's RK3588, as its controller reports it.
class CHostToArmFrame004101 : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

    FrameList localProcess() override {
        spdlog::debug("CHostToArmFrame004101 : setTemp");
        const auto request = getDataCopiedVector(kRequestSize, 0);
        const uint8_t chipType = request[kOffChipType];
        const uint8_t sign = request[kOffSign];
        const uint16_t temperature = getDataCopied<uint16_t>(kOffTemperature);
        spdlog::info("CHostToArmFrame004101: chipType={} chipIdx{} Plus Or Minus{} temp{}", chipType,
                     request[kOffChipIdx], sign, temperature);
        if (chipType != kChipRk && chipType != kChipRkSecond) {
            return {};
        }
        CSubBoardSimulator* board = previewBoard();
        if (board == nullptr) {
            board = CDeviceSimulator::current().createSubBoardSimulator(
                kPreviewSlot,
                static_cast<ESubBoardID>(chipType == kChipRkSecond ? kPreviewIdRkSecond : kPreviewIdRk),
                EBoardSET_Preview, 1);
        }
        if (board == nullptr) {
            return {};
        }
        tagSBoardTempChipInfo record;
        record.chipType = kRecordChipType;
        record.allChipIdx = kRecordAllChipIdx;
        const uint16_t signCode = sign == 0 ? kSignZero : kSignOther;
        record.flags = static_cast<uint8_t>(signCode);
        record.flags2 = static_cast<uint8_t>(signCode >> 8);
        record.temperature = temperature;
        record.sameTypeChipIdx = board->getSameTypeChipIdx(SAllChipIdx(kRecordAllChipIdx)).second.value;
        board->UpdateChipTempInfo(record);
        return {};
    }
};

REGISTER_CLASS_BY_NAME(CHostToArmFrame004101);
