#include <spdlog/spdlog.h>

#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"

namespace {
constexpr uint8_t kResetErrCodeIntervalMs = 1;
}  // namespace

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
    std::vector<SBoard> boards;
    for (CSubBoardSimulator* board : subBoardDirectory::boards(true)) {
        if (board->GetBoardSet() == EBoardSET_Output) {
            boards.push_back(board->getBoardKey());
        }
    }
    spdlog::info("CArmToFpgaFrame::setNetportBright boards {}", boards.size());
    sendNormalComposistSerialFrames(setNetportBright_ex(boards));
}
