#pragma once

#include <cstdint>
#include <vector>

#include "transport/AutoDeleteBuffer.h"
#include "transport/CmdAnalysis.h"

// V request frame layout (all fields little-endian, unaligned).
namespace vframe {
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kOffCommand = 0;
constexpr uint32_t kOffSubCommand = 2;
constexpr uint32_t kOffLength = 3;
constexpr uint32_t kOffDeviceId = 7;
constexpr uint32_t kOffFlags = 9;
constexpr uint32_t kOffExtraFlags = 10;
constexpr uint32_t kOffCheckSum = 11;
constexpr uint32_t kOffCommandId = 12;
constexpr uint32_t kOffHeaderWord = 14;

constexpr uint8_t kFlagBitmap = 0x01;
constexpr uint8_t kFlagAnswer = 0x04;
constexpr uint8_t kFlagCipher = 0x08;
constexpr uint8_t kFlagBit5 = 0x20;
constexpr uint8_t kFlagLargeAnswer = 0x40;
constexpr uint8_t kFlagSplit = 0x80;
constexpr uint8_t kExtraTextEncoding = 0x01;
constexpr uint8_t kCheckSumTopBit = 0x80;

constexpr uint32_t kBitmapSize = 32;
constexpr uint32_t kSplitHeaderSize = 32;
constexpr uint32_t kSplitOffTotal = 4;
constexpr uint32_t kSplitOffCount = 8;
constexpr uint32_t kSplitOffIndex = 10;

// A device answers detect requests with at most this many bytes per frame; split pieces fit it.
constexpr uint32_t kDeviceFrameLimit = 1536;
constexpr uint32_t kMaxFrameLength = 65535;
constexpr uint32_t kLoggedPayloadLimit = 65000;

constexpr uint32_t kRelayHeaderSize = 22;
constexpr uint32_t kRelayOffPort = 16;
constexpr uint32_t kRelayOffScreenGroup = 18;
constexpr uint32_t kRelayOffFlags = 19;
constexpr uint32_t kRelayOffLength = 20;
constexpr uint8_t kRelayScreenGroupValid = 0x01;
constexpr uint8_t kRelayFrameGroup = 0x02;
constexpr uint8_t kRelayAllPortsDetect = 0x0C;
constexpr uint32_t kRelayTrailer = 4;

constexpr uint16_t kCommandDetect = 0x0001;
constexpr uint16_t kCommandTransparent = 0x0006;
constexpr uint16_t kCommandRelay = 0x00CD;
constexpr uint16_t kAnswerSingle = 0x00F1;
constexpr uint16_t kAnswerTransparent = 0x0007;
}  // namespace vframe

struct SVHSCheckSum {
    // Byte 11 becomes 0x80 OR (sum of all bytes AND 0x7F), computed with byte 11 zero.
    static int CalCheckSum(uint8_t* frame, int length);
};

struct SVHSPackage {
    // Builds the frames of the plain form; returns the packet count (0 when refused).
    static int GetPackage(uint16_t command, uint8_t subCommand, const uint32_t* ids, int count, uint8_t flags,
                          uint16_t headerWord, const SVTxAdditionalData* extras, const uint8_t* payload,
                          int length, std::vector<SAutoDeleteBuffer>& out);
};

class CCmdAnalysisProtocolV : public CCmdAnalysis {
  public:
    using CCmdAnalysis::CCmdAnalysis;
    int CommandPack(EnOperator op, uint8_t subCommand, const uint32_t* ids, int count, int relayPort,
                    uint8_t flags, STxAdditionalData* extras, uint16_t answerCount, const uint8_t* payload,
                    uint32_t length, CSendCmdReceiveData* record) override;
    int UnpackFrameHeader(CSendCmdReceiveData* record) override;

  private:
    struct Relay {
        uint32_t total = 0;
        uint8_t subCommand = 0;
        uint16_t headerWord = 0;
        uint8_t relayFlags = 0;
        uint16_t relayLength = 0;
        bool screenGroupRule = false;
    };
    int packRelay(const Relay& r, const uint32_t* ids, int relayPort, const STxAdditionalData* extras,
                  const uint8_t* payload, uint32_t length, CSendCmdReceiveData* record);
    int packHeaderOnly(uint16_t command, uint8_t subCommand, uint32_t id, uint8_t flags, uint16_t headerWord,
                       const uint8_t* payload, uint32_t length, CSendCmdReceiveData* record);
};
