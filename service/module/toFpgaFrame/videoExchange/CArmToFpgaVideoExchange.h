#pragma once

#include <vector>

#include "models/common/IDifferenceTypeItem.h"
#include "module/subBoard/base/SubBoardDefine.h"
#include "module/toFpgaFrame/FpgaFrameList.h"

// The serdes routing frames of one chassis model. Each model registers its own subclass under
// "CArmToFpgaVideoExchange"; this base builds no frame.
class CArmToFpgaVideoExchange : public IDifferenceTypeItem {
  public:
    using IDifferenceTypeItem::IDifferenceTypeItem;

    virtual SFrameWrapperList setInputOutputExchange_ex(const std::vector<SBoard>& /*boards*/) { return {}; }
    virtual SFrameWrapperList setVideoExchange_ex() { return {}; }
    virtual SFrameWrapperList setGroupVideosrcComposition_ex(const std::vector<SBoard>& /*boards*/) {
        return {};
    }
};
