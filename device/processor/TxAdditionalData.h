#pragma once

#include <cstdint>

// The optional send extras every packer accepts.
class STxAdditionalData {
  public:
    static constexpr uint32_t kDefaultFrameIntervalUs = 6000;
    virtual ~STxAdditionalData() = default;

    bool bSupportFrameIntervalTime = false;
    uint32_t frameIntervalTime = kDefaultFrameIntervalUs;  // microseconds
    bool bFrameGroup = false;
    uint32_t frameGroupUnitSize = 1;
    bool bScreenGroupValid = false;
    uint32_t screenGroupIndex = 0;
    bool bReserved = false;
    uint32_t textEncoding = 0;
};

// The V form of the send extras; packers use it only after a run-time type check.
class SVTxAdditionalData : public STxAdditionalData {
  public:
    uint32_t commandId = 0;
    bool bBitmap = false;
    bool bSplit = false;
    bool bReturnData = false;
    bool bAnswerRequested = false;
    uint32_t headerWord = 0;
    bool bCipher = false;
    bool bReservedV = false;
    uint32_t bit5Word = 0;
    bool bLargeAnswer = false;
};

struct SSendDataInfo {
    SSendDataInfo() = default;
    uint32_t deviceId = 0;
    uint32_t operation = 0;
    uint8_t subCommand = 0;
    uint32_t relayPort = 0;
    uint8_t flags = 0;
    uint32_t payloadLength = 0;
    uint32_t timeOut = 0;
    STxAdditionalData* extras = nullptr;
    uint8_t* payload = nullptr;
};
