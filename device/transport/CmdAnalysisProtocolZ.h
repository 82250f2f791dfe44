#pragma once

#include <cstdint>

#include "transport/CmdAnalysis.h"

// Z downlink frame layout (16-bit fields little-endian).
namespace zframe {
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kOffCommand = 0;
constexpr uint32_t kOffSubCommand = 1;
constexpr uint32_t kOffLength = 2;
constexpr uint32_t kOffDeviceId = 6;
constexpr uint32_t kOffRelayPort = 8;
constexpr uint32_t kOffFlags = 9;
constexpr uint32_t kOffFrameGroupCount = 10;
constexpr uint32_t kOffHeaderWord = 14;
constexpr uint32_t kOffBitmap = 16;
constexpr uint8_t kFlagBitmap = 0x01;
constexpr uint8_t kFlagFrameGroup = 0x40;
constexpr uint32_t kRelayTrailer = 4;
constexpr uint32_t kCrcSize = 4;
}  // namespace zframe

struct SZHSPackage {
    // Writes one builder-form frame into `destination`; returns its length (0 for no destination).
    static int GetPackage(uint8_t command, uint8_t subCommand, uint16_t deviceId, uint8_t flags,
                          uint16_t headerWord, const uint8_t* bitmap, const uint8_t* payload, int length,
                          uint8_t* destination);
};

class CCmdAnalysisProtocolZ : public CCmdAnalysis {
  public:
    using CCmdAnalysis::CCmdAnalysis;
    int CommandPack(EnOperator op, uint8_t subCommand, const uint32_t* ids, int count, int relayPort,
                    uint8_t flags, STxAdditionalData* extras, uint16_t answerCount, const uint8_t* payload,
                    uint32_t length, CSendCmdReceiveData* record) override;
    int UnpackFrameHeader(CSendCmdReceiveData* record) override;
    // The Z command byte of a plain builder-form operation; false for operations outside the table.
    static bool CommandOf(EnOperator op, uint8_t& command);
};
