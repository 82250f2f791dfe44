// Kept apart from the output frames: the board model's own board-type enumeration cannot share a
// translation unit with the output side's plain board-type number.
#include <cstdint>

#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"

bool isVideoBoardType(uint8_t boardType) {
    constexpr uint16_t kAnySlot = 0xFFFF;
    CSubBoardSimulator* board = subBoardDirectory::find(kAnySlot, static_cast<ESubBoardID>(boardType), true);
    if (board == nullptr) {
        return false;
    }
    EBoardSET set = board->GetBoardSet();
    return set == EBoardSET_Input || set == EBoardSET_Output || set == EBoardSET_Preview;
}
