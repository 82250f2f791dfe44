#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <tuple>

#include "core/frame/CBaseFrame.h"

using SharedFrameList = std::list<std::shared_ptr<SFrameWrapper>>;

// Answers of the LED receiving cards (FPGA frame ee), passed back to the host that asked them.
class CFpgaToArmFrameee : public CFpgaToArmBaseFrame {
  public:
    static constexpr size_t kOffSlot = 1;
    static constexpr size_t kOffBoardType = 6;
    static constexpr size_t kOffChipIdx = 7;
    static constexpr size_t kOffData = 16;
    static constexpr size_t kOffPort = 21;
    static constexpr size_t kOffFlags = 23;
    static constexpr size_t kMinSize = 24;
    static constexpr size_t kFixedMessage = 64;
    static constexpr size_t kMinFixedSize = kOffData + kFixedMessage;

    explicit CFpgaToArmFrameee(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {}
    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override { m_frame = std::move(frame); }
    // Frames shorter than their stated form are refused.
    bool isComplete() override;
    FrameList process() override;
};

// Multi-packet transparent data of the IP-camera and central-control boards (FPGA frame 0801).
class CFpgaToArmFrame0801 : public CFpgaToArmBaseFrame {
  public:
    static constexpr size_t kMinSize = 42;
    static constexpr size_t kOffTransLen = 22;
    static constexpr size_t kOffBoardKind = 24;
    static constexpr size_t kOffPacketCount = 32;
    static constexpr size_t kOffPacketIndex = 34;
    static constexpr size_t kOffMessageKind = 36;
    static constexpr size_t kOffPayloadLen = 40;
    static constexpr uint16_t kMaxTransLen = 3432;
    static constexpr uint16_t kMaxPayloadLen = 3414;
    static constexpr uint8_t kBoardIpCamera = 2;
    static constexpr uint8_t kBoardCentralControl = 3;

    explicit CFpgaToArmFrame0801(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {}
    bool isFrameValid(const std::shared_ptr<SFrameWrapper>& frame);
    void setFrameWrapper(std::shared_ptr<SFrameWrapper> frame) override;
    bool isComplete() override;
    FrameList process() override;

  private:
    using SKindKey = std::pair<uint8_t, uint8_t>;    // board kind, message kind
    using SBoardKey = std::pair<uint16_t, uint8_t>;  // slot, board type
    std::map<SKindKey, std::map<SBoardKey, SharedFrameList>> m_collections;
    SKindKey m_lastKind{0, 0};
    SBoardKey m_lastBoard{0, 0};
    bool m_haveLast = false;
};
