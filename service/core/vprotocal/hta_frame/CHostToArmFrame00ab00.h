#pragma once

#include <cstdint>
#include <memory>

#include "core/frame/CBaseFrame.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"

// The functions of the FPGA's second Ethernet port that the host may switch.
enum ECheckEth2CmdType : uint8_t {
    ECheckEth2Cmd_Status = 0,
    ECheckEth2Cmd_Func1 = 1,
    ECheckEth2Cmd_Func2 = 2,
    ECheckEth2Cmd_Func3 = 3,
};

// SPI frames of the second-Ethernet check, and where the FPGA's answers go.
class CSPICheckEth2 {
  public:
    static constexpr uint8_t kCmdStatus = 0x07;
    static constexpr uint8_t kCmdSwitch = 0xFE;
    static constexpr uint16_t kStatusPayload = 20;
    static constexpr uint16_t kSwitchPayload = 8;
    static constexpr uint8_t kHeadIntervalMs = 1;
    static constexpr uint32_t kStatusIntervalMs = 1;
    static constexpr uint32_t kSwitchIntervalMs = 10;

    static void detectEth2Status();
    static void setFunc(const ECheckEth2CmdType& type, const bool& enable);

    // The last status request: its sender gets every FPGA frame 0800 that follows.
    static std::shared_ptr<SFrameWrapper> m_pfw;
};

// Host command 00 ab 00: the second Ethernet port's status, or one of its functions on or off.
class CHostToArmFrame00ab00 : public CHostToArmFrame00 {
  public:
    // The FPGA answers a status request within this time; it is then read without interrupt.
    static constexpr int kAnswerWaitMs = 40;
    // Board-status sweeps share the SPI link: frames the FPGA queued before its answer are read
    // (and handed on like any FPGA frame) until the answer comes, at most this many.
    static constexpr int kMaxReadsForAnswer = 256;

    explicit CHostToArmFrame00ab00(std::string className) : CHostToArmFrame00(std::move(className)) {}
    FrameList localProcess() override;

  private:
    // Reads FPGA frames until the status answer; true when it was among them.
    static bool readStatusAnswer();
};

// FPGA frame 0800: the second Ethernet port's status, passed raw and as JSON to the requester.
class CFpgaToArmFrame0800 : public CFpgaToArmBaseFrame {
  public:
    static constexpr size_t kMinSize = 35;

    explicit CFpgaToArmFrame0800(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {}
    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override;
    bool isComplete() override;
    FrameList process() override;

    // The JSON text of one status frame (compact, keys in alphabetical order).
    static std::string statusJson(const uint8_t* frame, size_t size);
};
