#include "module/subBoard/previewBoard/previewDetectAnswer.h"

#include "core/factory/CObjectFactory.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/previewBoard/CPreviewBoardSimulator.h"

std::vector<SBoard> CDetectPreviewBoard::getPreviewBoards() {
    std::vector<SBoard> out;
    for (CPreviewBoardSimulator* board : subBoardDirectory::all<CPreviewBoardSimulator*>(true)) {
        out.push_back(board->getBoardKey());
    }
    return out;
}

// The query form is reached by name; its records come with the preview board (until then a query
// gets an empty answer).
REGISTER_CLASS_BY_NAME(CDetect009c);
