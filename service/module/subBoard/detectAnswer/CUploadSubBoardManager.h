#pragma once

#include "module/subBoard/detectAnswer/CDetectSubBoard.h"

// The push that groups the slot-card pushes of the boards it was given.
class CUploadSubBoardManager : public CDetectSubBoard {
  public:
    CUploadSubBoardManager() : CDetectSubBoard("CUploadSubBoardManager") {}
};
