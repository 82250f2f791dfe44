#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/edid/VideoTiming.h"

// The EDID an input port presents to its source (an EDID 1.3 base block and, when enabled, a
// CTA-861 extension with HDMI data blocks), and the checks and summary of EDIDs that arrive from
// hosts and displays.

constexpr size_t kEdidBlockSize = 128;
constexpr size_t kEdidImageSize = 256;

template <class T, size_t N>
using MyArray = std::array<T, N>;

// Summary of an EDID.
struct tagSEDIDCompleteInfo {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t frameRate = 0;  // refresh × 100
    uint32_t pixelFreq = 0;  // 10 kHz units
    uint8_t bitWidth = 0;    // 0 8-bit, 1 10-bit, 2 12-bit
    uint8_t reserved0 = 0;
    uint8_t timingStandard = 0;
    uint16_t hFrontPorch = 0;
    uint16_t hSync = 0;
    uint8_t hSyncPositive = 0;
    uint16_t hBackPorch = 0;
    uint16_t hTotal = 0;
    uint16_t vFrontPorch = 0;
    uint16_t vSync = 0;
    uint8_t vSyncPositive = 0;
    uint16_t vBackPorch = 0;
    uint16_t vTotal = 0;
    uint8_t valid = 0;
    uint8_t ycbcr444 = 0;
    uint8_t ycbcr422 = 0;
    uint8_t reserved1 = 0;
    uint8_t basicAudio = 0;
    uint8_t extensionCount = 0;
    uint8_t inputType = 0;    // 0 analogue, 1 DVI, 2 HDMI, 3 DisplayPort
    uint8_t connector = 0;    // 1 VGA, 2 DVI, 3 HDMI, 4 DisplayPort
    uint8_t hdmiVersion = 0;  // 0 none, 1 HDMI 1.4, 2 HDMI 2.0 or later
    uint8_t dpVersion = 0;    // 10, 12, 14
};

// 0 when settings or out is null, else 1. The miscellaneous switches come from the device.
int CalEDID(uint8_t boardType, uint8_t portType, uint8_t portIdx, uint8_t edidInputType,
            const tagSVibVideoEDID* settings, MyArray<uint8_t, kEdidImageSize>* out,
            uint8_t customProductType);

// Monitor-name text of a board and connector kind into `name`.
void ProductNameBySenderType(uint8_t boardType, uint32_t inputType, uint8_t unused, uint8_t customProductType,
                             std::array<uint8_t, tagSEDIDProtocal::kNameSize>& name);

void Edid1p3Standard(tagSEDIDProtocal* request, uint8_t* out);
void EDIDBaseBlock(tagSEDIDProtocal* request, uint8_t* out);
void Init1p3VersionEdidBaseBlock(uint8_t* out, uint8_t productCode, uint8_t extensionCount, uint8_t hdmiLevel,
                                 const tagSEDIDProtocal* request);
void EDIDExtendBlock(const tagSEDIDProtocal* request, uint8_t* out);

bool GenerateEDIDDirect(uint32_t inputType, uint16_t width, uint16_t height, float refresh, uint32_t standard,
                        uint32_t bitWidth, uint8_t colourFlags, uint8_t extension, uint8_t hdmiLevel,
                        uint8_t portIdx, uint8_t productCode, const tagSBlankTiming* customTiming,
                        MyArray<uint8_t, kEdidImageSize>* out);

bool ValidateEDIDData(const uint8_t* data, size_t length);

// Reads a 256-byte image (an EDID of one block followed by zeros reads as one without extension).
bool ParseEDIDCompleteInfo(const uint8_t* data, tagSEDIDCompleteInfo* info);
bool GetCompleteInfoFromEDIDData(const uint8_t* data, tagSEDIDCompleteInfo* info);
// The same over `len` received bytes: read from a zero-filled 256-byte copy, never past them.
bool GetCompleteInfoFromEDIDData(const uint8_t* data, size_t len, tagSEDIDCompleteInfo* info);
