#pragma once

#include <chrono>
#include <cstdint>

#include "module/base/CProcessBase.h"

// The host's EDID read-back of every video output port: asks the FPGA, waits a bounded time for
// the answers while it reports progress, then pushes the read-back EDIDs to the client that asked.
// Work status 29 marks the running detection; a second request while it is set does nothing.
class CGetEdidEvent : public CProcessBase {
  public:
    static constexpr std::chrono::milliseconds kFirstPause{10};
    static constexpr std::chrono::milliseconds kPollPause{500};
    static constexpr int32_t kWaitLimitMs = 2000;
    static constexpr uint16_t kRunning = 255;
    static constexpr uint16_t kFullProgress = 10000;

    CGetEdidEvent(uint16_t cmdId, const tagSInterface& iface, CEventCreator* creator = nullptr)
        : CProcessBase(cmdId, iface, creator) {}

    void updateProcessInfo() override;

  private:
    void setProgress(uint16_t state, uint16_t progress);
};
