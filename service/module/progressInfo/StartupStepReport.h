#pragma once

#include <cstdint>

#include "module/progressInfo/EDeviceStartupStep.h"

// Reports a start-up step to the running device's boot manager (nothing when no device model
// runs, as in a tool or a test without one).
void reportStartupStep(EDeviceStartupStep step, uint16_t status);
