#pragma once

#include "support/SeededRoot.h"

namespace coldstart {

using servicetest::pcapFrames;
// Lays the device root out as the README's run command does, with an optional chassis change.
inline void seed(TempDeviceRoot& root, const std::function<void(nlohmann::json&)>& editChassis = {}) {
    servicetest::seedDefaultChassis(root, editChassis);
}

}  // namespace coldstart
