#pragma once

#include <functional>

class CDeviceBootManger;

// The cycles of the start-up progress task: wait up to a second for a step report, move the
// progress by the progress rule, store it and push it, until the parameters are ready after a
// cycle. A report of the FPGA link or its status frames failing marks the start-up failed.
void runStartupProgressCycles(CDeviceBootManger& bootManager, const std::function<bool()>& paramReady,
                              const std::function<void()>& pushNow);
