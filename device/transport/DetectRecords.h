#pragma once

#include <cstdint>
#include <cstring>

// Fixed records of the detect exchanges, as byte layouts.

// The V detect request payload, sent with operation 0x80AB.
struct SVHSDetectSenderInfo {
    static constexpr uint32_t kSize = 112;
    static constexpr uint32_t kOffDetectCode = 6;
    static constexpr uint32_t kOffDetectParam = 7;
    static constexpr uint32_t kOffParamBlock = 18;
    static constexpr uint32_t kParamBlockSize = 94;
    static constexpr uint8_t kBasicInformation = 0x60;

    SVHSDetectSenderInfo() { SetToDefault(); }
    void SetToDefault() {
        std::memset(bytes, 0, sizeof(bytes));
        bytes[kOffDetectCode] = kBasicInformation;
    }
    uint8_t bytes[kSize];
};

// The S detect request: 0xAA 0x44, then the device index x 16.
struct SSHSDetectSenderInfo {
    static constexpr uint32_t kSize = 262;
    SSHSDetectSenderInfo() {
        std::memset(bytes, 0, sizeof(bytes));
        bytes[0] = 0xAA;
        bytes[1] = 0x44;
    }
    void SetPrcIndex(int index) { bytes[2] = static_cast<uint8_t>(index * 16); }
    uint8_t bytes[kSize];
};

// The Z detect request payload.
struct SZHSDetectSenderInfo {
    static constexpr uint32_t kSize = 46;
    SZHSDetectSenderInfo() { std::memset(bytes, 0, sizeof(bytes)); }
    uint8_t bytes[kSize];
};

struct SBCDTime {
    static constexpr uint32_t kSize = 4;
    SBCDTime() : bytes{0, 0, 0, 1} {}
    uint8_t bytes[kSize];
};

// The S detect answer record with its nested records at fixed offsets.
struct SSCDetectBack {
    static constexpr uint32_t kSize = 800;
    static constexpr uint32_t kAreaOffsets[] = {4, 12, 20, 28, 353, 361};
    static constexpr uint32_t kColorTempOffset = 43;
    static constexpr uint32_t kDateTimeOffsets[] = {82, 90};
    static constexpr uint32_t kDateTimeTimeOffset = 3;  // the time follows a 3-byte date
    static constexpr uint32_t kDmxOffset = 220;
    static constexpr uint32_t kUniversalOffset = 677;
    static constexpr uint32_t kUniversalCount = 10;
    static constexpr uint32_t kUniversalSize = 8;

    SSCDetectBack() {
        std::memset(bytes, 0, sizeof(bytes));
        for (uint32_t at : kDateTimeOffsets) {
            SBCDTime t;
            std::memcpy(bytes + at + kDateTimeTimeOffset, t.bytes, SBCDTime::kSize);
        }
    }
    uint8_t bytes[kSize];
};

// The V basic-information answer record.
struct SAnswerProcessorBasicInfo {
    static constexpr uint32_t kSize = 300;
    static constexpr uint32_t kOffOpBoardLimit = 208;
    static constexpr uint32_t kOffLayerCapLimit = 292;
    SAnswerProcessorBasicInfo() { std::memset(bytes, 0, sizeof(bytes)); }
    uint8_t bytes[kSize];
};
