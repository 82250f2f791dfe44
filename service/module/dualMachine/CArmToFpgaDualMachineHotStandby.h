#pragma once

#include <memory>
#include <vector>

#include "module/toFpgaFrame/FpgaFrameList.h"

class COutputGroup;

// The hot-standby marks of output groups in the layer frames. The frame comes with the
// hot-standby frames; until then none is built.
class CArmToFpgaDualMachineHotStandby {
  public:
    static SFrameWrapperList setDualMachineHotStandby(
        const std::vector<std::shared_ptr<COutputGroup>>& /*groups*/) {
        return {};
    }
};
