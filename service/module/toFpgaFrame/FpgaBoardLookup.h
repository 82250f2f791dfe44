#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/subBoard/base/SubBoardDefine.h"

class COutputGroup;
class CBackBoardSimulator;

// The board lookups of the frame builders: boards in the device model's order, of one class,
// optionally only those in use. A board whose chip is checking the CRC of a firmware upgrade
// counts as in use, so the frames that finish the upgrade still reach it.
namespace fpgaBoards {

bool selectable(CSubBoardSimulator* board, bool checkAvailable);

// The boards of class T named by the keys, each once, in board order.
template <class T>
std::vector<T> byKeys(const std::vector<SBoard>& keys, bool checkAvailable) {
    std::vector<T> out;
    for (CSubBoardSimulator* board : subBoardDirectory::boards(false)) {
        T typed = dynamic_cast<T>(board);
        if (typed == nullptr || !selectable(board, checkAvailable)) {
            continue;
        }
        const SBoard key = board->getBoardKey();
        for (const SBoard& wanted : keys) {
            if (wanted == key) {
                out.push_back(typed);
                break;
            }
        }
    }
    return out;
}

template <class T>
std::vector<T> all(bool checkAvailable) {
    std::vector<T> out;
    for (CSubBoardSimulator* board : subBoardDirectory::boards(false)) {
        if (T typed = dynamic_cast<T>(board)) {
            if (selectable(board, checkAvailable)) {
                out.push_back(typed);
            }
        }
    }
    return out;
}

template <class T>
std::vector<SBoard> keys(bool checkAvailable) {
    std::vector<SBoard> out;
    for (T board : all<T>(checkAvailable)) {
        out.push_back(board->getBoardKey());
    }
    return out;
}

// The first board of class T in that slot (kAnySlot: any) of that type (ESubBoardID_Any: any).
template <class T>
T one(uint16_t slot, ESubBoardID type, bool checkAvailable) {
    for (T board : all<T>(checkAvailable)) {
        if ((slot == kAnySlot || board->GetSlot() == slot) &&
            (type == ESubBoardID_Any || board->GetBoardType() == type)) {
            return board;
        }
    }
    return nullptr;
}

CBackBoardSimulator* backBoard();

// The output-board keys of the groups' port areas, group after group; empty entries skipped.
std::vector<SBoard> outputBoardKeys(const std::vector<std::shared_ptr<COutputGroup>>& groups);

}  // namespace fpgaBoards
