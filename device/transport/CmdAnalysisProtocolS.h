#pragma once

#include <cstdint>
#include <string>

#include "transport/CmdAnalysis.h"

// S-family frame layouts (lengths big-endian).
namespace sframe {
constexpr uint8_t kRelayShort = 0xCC;
constexpr uint8_t kRelayLong = 0xCD;
constexpr uint8_t kSenderCommand = 0x98;
constexpr uint32_t kShortRelayOverhead = 8;
constexpr uint32_t kLongRelayOverhead = 9;
constexpr uint32_t kSenderOverhead = 42;
constexpr uint32_t kSenderOffCommand = 4;
constexpr uint32_t kSenderOffSpan = 8;
constexpr uint32_t kSenderOffBitmap = 9;
constexpr uint32_t kSenderOffPayload = 41;
constexpr uint8_t kAnswerMark = 0xAA;
constexpr uint8_t kRelayMark = 0xEE;
constexpr uint32_t kShortAckLength = 6;
constexpr uint32_t kLongAckLength = 1024;
}  // namespace sframe

class CCmdAnalysisProtocolS : public CCmdAnalysis {
  public:
    using CCmdAnalysis::CCmdAnalysis;
    int CommandPack(EnOperator op, uint8_t subCommand, const uint32_t* ids, int count, int relayPort,
                    uint8_t flags, STxAdditionalData* extras, uint16_t answerCount, const uint8_t* payload,
                    uint32_t length, CSendCmdReceiveData* record) override;
    int UnpackFrameHeader(CSendCmdReceiveData* record) override;

  protected:
    virtual bool isPlayBox() const { return false; }
    int packSenderCommand(uint8_t command, const uint32_t* ids, int count, const uint8_t* payload,
                          uint32_t length, CSendCmdReceiveData* record);
    int packShortRelay(uint32_t id, int relayPort, const uint8_t* payload, uint32_t length,
                       CSendCmdReceiveData* record);
    int packLongRelay(uint32_t id, int relayPort, const uint8_t* payload, uint32_t length,
                      CSendCmdReceiveData* record);
};

// The player-box twin of the S packer.
class CCmdAnalysisProtocolSPlayBox : public CCmdAnalysisProtocolS {
  public:
    // The one player-box model whose function-card relay takes the long (0xCD) form; a setting.
    static std::string& LongRelayModelName();

    using CCmdAnalysisProtocolS::CCmdAnalysisProtocolS;

  protected:
    bool isPlayBox() const override { return true; }
};
