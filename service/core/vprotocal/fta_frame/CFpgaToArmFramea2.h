#pragma once

#include "core/frame/CBaseFrame.h"

// The FPGA's answer to an EDID read-back request of one video output port (command 0xa2):
// whether a display is connected and its EDID. The port keeps the decoded record; the board is
// saved when it changed, and every accepted answer is counted for the read-back that waits.
class CFpgaToArmFramea2 : public CFpgaToArmBaseFrame {
  public:
    static constexpr size_t kOffSlot = 1;
    static constexpr size_t kOffBoardType = 6;
    static constexpr size_t kOffCmd = 16;
    static constexpr size_t kOffVideoIdx = 18;
    static constexpr size_t kOffInvalidRequest = 24;
    static constexpr size_t kOffDisplayFlags = 26;
    static constexpr size_t kOffEdidLen = 27;
    static constexpr size_t kOffEdid = 29;
    static constexpr size_t kMinBody = 28;  // a body of this size or less carries nothing
    static constexpr uint16_t kMaxEdidLen = 512;
    static constexpr uint8_t kContactLcd = 0x01;
    static constexpr uint8_t kDataValid = 0x02;

    explicit CFpgaToArmFramea2(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {}
    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override { m_frame = std::move(frame); }
    FrameList process() override;
};
