#include <spdlog/spdlog.h>

#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/ByteOrder.h"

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
