#pragma once

#include <memory>
#include <vector>

struct SFrameWrapper;

// Receiver of complete FPGA board-status sweeps (the packets of one sweep, in packet order).
class IFrame0AUpdate {
  public:
    virtual ~IFrame0AUpdate() = default;
    virtual void Frame0AUpdateData(const std::vector<std::shared_ptr<SFrameWrapper>>& frames) = 0;
};
