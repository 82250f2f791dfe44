#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Video timings of the inputs and outputs: from an input's EDID settings (resolution, refresh,
// timing standard, custom blanking or a stored EDID) to a full timing with blanking, porches,
// sync widths, polarities and pixel clock. The plain forms compute the refresh in single
// precision and the pixel clock as an unsigned 32-bit integer; the _lcd forms keep both in double
// precision, for clock settings that need the exact fractional clock.

enum tagEnumCalTimingStandard : uint32_t {
    ECalTiming_CvtNormal = 0,
    ECalTiming_CvtReduced = 1,
    ECalTiming_Custom = 2,
    ECalTiming_Table = 3,
};

// Connector kind named in the monitor name and, for the parser, the kind of the input.
enum tagEnumInputType : uint32_t {
    EInputType_Dvi = 1,
    EInputType_Hdmi = 2,
    EInputType_Dp = 3,
    EInputType_DualDvi = 4,
    EInputType_HdBaseT = 6,
};

enum tagEnumBitWidth : uint32_t {
    EBitWidth_8 = 0,
    EBitWidth_10 = 1,
    EBitWidth_12 = 2,
};

// Polarity code bits of a timing.
constexpr uint8_t kPolarityHPositive = 0x01;
constexpr uint8_t kPolarityVPositive = 0x02;

// EDID settings of one input as its video source keeps them (266 bytes on the wire, little-endian).
struct tagSVibVideoEDID {
    static constexpr size_t kWireSize = 266;
    static constexpr size_t kEdidSize = 256;

    // Flag fields.
    static constexpr uint16_t kColourDepthMask = 0x0003;
    static constexpr uint16_t kColourSpaceShift = 6;
    static constexpr uint16_t kColourSpaceMask = 0x00C0;
    static constexpr uint16_t kStandardShift = 8;
    static constexpr uint16_t kStandardMask = 0x0700;
    static constexpr uint16_t kNoExtension = 0x0800;
    static constexpr uint16_t kSourceModeShift = 12;
    static constexpr uint16_t kSourceModeMask = 0x3000;
    static constexpr uint16_t kSourceCustom = 1;
    static constexpr uint16_t kSourceStoredEdid = 2;

    uint16_t refresh100 = 0;  // refresh × 100 (5994 and 2997: 59.94 and 29.97 Hz)
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t flags = 0;
    uint16_t reserved = 0;
    // Stored-EDID mode: the complete EDID; otherwise bytes 0-13 hold the custom blanking.
    std::array<uint8_t, kEdidSize> body{};

    uint16_t sourceMode() const { return (flags & kSourceModeMask) >> kSourceModeShift; }
    uint16_t standardSelector() const { return (flags & kStandardMask) >> kStandardShift; }
    bool storedEdid() const { return sourceMode() == kSourceStoredEdid; }

    // Custom blanking inside the body.
    uint16_t customHFront() const;
    uint8_t customVFront() const;
    uint16_t customHSync() const;
    uint8_t customVSync() const;
    uint8_t customHPolarity() const;
    uint8_t customVPolarity() const;
    uint16_t customHBack() const;
    uint16_t customVBack() const;
    void setCustomBlanking(uint16_t hFront, uint16_t hSync, uint16_t hBack, uint16_t vFront, uint16_t vSync,
                           uint16_t vBack, uint8_t hPositive, uint8_t vPositive);

    // Wire form; fromBytes reads exactly kWireSize bytes.
    void toBytes(uint8_t* out) const;
    static tagSVibVideoEDID fromBytes(const uint8_t* in);
};

struct tagSBlankTiming {
    uint16_t hBlank = 0;
    uint16_t hFrontPorch = 0;
    uint16_t hSync = 0;
    uint16_t vBlank = 0;
    uint8_t vFrontPorch = 0;
    uint8_t vSync = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    float refresh = 0;
    uint32_t pixelClock = 0;  // Hz
    uint8_t polarity = 0;     // kPolarityHPositive | kPolarityVPositive
};

struct tagSBlankTiming_lcd {
    uint16_t hBlank = 0;
    uint16_t hFrontPorch = 0;
    uint16_t hSync = 0;
    uint16_t vBlank = 0;
    uint8_t vFrontPorch = 0;
    uint8_t vSync = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    double refresh = 0;
    double pixelClock = 0;  // Hz
    uint8_t polarity = 0;
};

// Request of the EDID builder.
struct tagSEDIDProtocal {
    static constexpr size_t kNameSize = 13;

    uint8_t kind = 0;  // 3 when made by the direct generator
    uint16_t width = 0;
    uint16_t height = 0;
    float refresh = 0;
    uint32_t standard = ECalTiming_CvtNormal;
    uint32_t inputType = 0;
    uint32_t bitWidth = EBitWidth_8;
    uint8_t colourFlags = 0;  // bit 1 YCbCr 4:4:4, bit 2 YCbCr 4:2:2, bit 3 deep-colour 4:2:0
    uint8_t productCode = 0;
    uint8_t portIdx = 0;
    uint8_t extension = 0;
    uint8_t hdmiLevel = 0;  // 0 HDMI 1.4, 1 HDMI 2.0, 2 HDMI 2.1
    tagSBlankTiming timing;
    // The device's miscellaneous switches; bit 5 leaves the video data block out.
    uint8_t miscSwitches = 0;
    // Monitor name of this EDID (carried with the request, so concurrent builds cannot mix names).
    std::array<uint8_t, kNameSize> productName{};
};

struct tagSEDIDProtocal_lcd {
    uint8_t kind = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    double refresh = 0;
    uint32_t standard = ECalTiming_CvtNormal;
    uint32_t inputType = 0;
    uint32_t bitWidth = EBitWidth_8;
    uint8_t colourFlags = 0;
    uint8_t productCode = 0;
    uint8_t portIdx = 0;
    uint8_t extension = 0;
    uint8_t hdmiLevel = 0;
    tagSBlankTiming_lcd timing;
};

// Port types named by the timing rules.
namespace videoPortType {
constexpr uint8_t kDviIn = 16;
constexpr uint8_t kHdmi13In = 17;
constexpr uint8_t kDualDviIn = 22;
constexpr uint8_t kHdmi20In = 32;
constexpr uint8_t kHdmi21In = 35;
constexpr uint8_t kHdbtIn = 42;
constexpr uint8_t kHdmi14Out = 161;
constexpr uint8_t kHdmi13Out = 162;
constexpr uint8_t kHdmi20Out = 176;
constexpr uint8_t kHdbtOut = 178;
}  // namespace videoPortType

// Product code the service gives every EDID it computes for its inputs.
constexpr uint8_t kServiceEdidProductCode = 35;
// Colour-format capabilities the inputs announce.
constexpr uint8_t kInputColourFlags = 15;

bool VideoProcessorProtocolToEDIDProtocol(uint8_t productCode, uint8_t portType, uint8_t portIdx,
                                          uint8_t edidInputType, const tagSVibVideoEDID* settings,
                                          tagSEDIDProtocal* out);
bool VideoProcessorProtocolToEDIDProtocol_lcd(uint8_t productCode, uint8_t portType, uint8_t portIdx,
                                              uint8_t edidInputType, const tagSVibVideoEDID* settings,
                                              tagSEDIDProtocal_lcd* out);

void CalVideoTiming(uint8_t portType, uint8_t portIdx, uint8_t edidInputType,
                    const tagSVibVideoEDID* settings, tagSBlankTiming* out);
void CalVideoTiming(uint8_t portType, uint8_t portIdx, uint8_t edidInputType,
                    const tagSVibVideoEDID* settings, tagSBlankTiming_lcd* out);

void CalculateDetailTiming(uint16_t width, uint16_t height, float refresh, uint32_t standard,
                           uint32_t bitWidth, tagSBlankTiming* out);
void CalculateDetailTiming(uint16_t width, uint16_t height, double refresh, uint32_t standard,
                           uint32_t bitWidth, tagSBlankTiming_lcd* out);

void CalCVTtiming(uint16_t width, uint16_t height, float refresh, int interlaced, int reducedBlanking,
                  int margins, tagSBlankTiming* out);
void CalCVTtiming(uint16_t width, uint16_t height, double refresh, int interlaced, int reducedBlanking,
                  int margins, tagSBlankTiming_lcd* out);

// Row of the standard-timing table for the size and integer refresh; *id unchanged when none.
void MatchTimingID(uint16_t width, uint16_t height, int refresh, int* id);

bool hasValidDecimal(double x);
