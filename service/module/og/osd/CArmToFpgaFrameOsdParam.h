#pragma once

#include <vector>

#include "module/subBoard/base/SubBoardDefine.h"
#include "module/toFpgaFrame/FpgaFrameList.h"

// OSD parameter frames of the text OSD. The records come with the text OSD; until then no frame
// is built.
class CArmToFpgaFrameOsdParam {
  public:
    static SFrameWrapperList setOsdParam_ex(const std::vector<SBoard>& /*boards*/) { return {}; }
};
