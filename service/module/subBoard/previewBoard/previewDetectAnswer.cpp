#include "module/subBoard/previewBoard/previewDetectAnswer.h"

#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/previewBoard/CPreviewBoardSimulator.h"

std::vector<SBoard> CDetectPreviewBoard::getPreviewBoards() {
    std::vector<SBoard> out;
    for (CPreviewBoardSimulator* board : subBoardDirectory::all<CPreviewBoardSimulator*>(true)) {
        out.push_back(board->getBoardKey());
    }
    return out;
}
