#pragma once

#include "runtime/common/TypedIndex.h"

// The fades of the output groups.
class CFadeProcess {
  public:
    // True while a fade of that group runs; false for a group the device does not hold.
    static bool isWorking(SScreenGroupId group);
};
