#include "core/edid/VideoTiming.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/ByteOrder.h"
#include "runtime/common/Saturate.h"

namespace {

// Custom blanking offsets inside the settings body (the body starts at wire offset 10).
constexpr size_t kBodyOffset = 10;
constexpr size_t kCustomHFront = 0;
constexpr size_t kCustomVFront = 2;
constexpr size_t kCustomHSync = 4;
constexpr size_t kCustomVSync = 6;
constexpr size_t kCustomHPol = 8;
constexpr size_t kCustomVPol = 9;
constexpr size_t kCustomHBack = 10;
constexpr size_t kCustomVBack = 12;

// Rates the settings store in hundredths that stand for the NTSC-style fractional rates.
constexpr uint16_t kStored5994 = 5994;
constexpr uint16_t kStored2997 = 2997;
constexpr float kRate5994 = 59.94006f;
constexpr float kRate2997 = 29.97003f;

// First detailed timing descriptor of an EDID.
constexpr size_t kDtdOffset = 54;
constexpr uint32_t kDtdClockUnitHz = 10000;

// Pixel-clock division of the output port types that carry several pixels per clock.
constexpr uint32_t kHdmi20OutQuadPixels = 1310720;
constexpr uint32_t kHdmi1xOutDualPixels = 345600;

// CVT constants (VESA CVT 1.1 with interlace and margins off).
constexpr float kCvtCellGranularity = 8.0f;
constexpr float kRbMinVBlankUs = 460.0f;
constexpr uint16_t kRbHBlank = 160;
constexpr uint16_t kRbHSync = 32;
constexpr uint16_t kRbHFront = 48;
constexpr int kRbMinVBackPorch = 9;
constexpr float kMinVSyncBpSeconds = 0.00055f;
constexpr float kMinVSyncBpUs = 550.0f;
constexpr float kCPrime = 30.0f;
constexpr float kMPrime = 300.0f;
constexpr float kMinDuty = 20.0f;
constexpr float kHSyncPercent = 0.08f;
constexpr int kMinVPorch = 3;
constexpr uint8_t kCvtVFront = 3;

struct STableRow {
    uint16_t width;
    uint16_t hBlank;
    uint16_t hFront;
    uint16_t hSync;
    uint16_t height;
    uint16_t vBlank;
    uint16_t vFront;
    uint16_t vSync;
    uint8_t polarity;
};

const STableRow kTimingData[] = {
    {800, 256, 40, 128, 600, 28, 1, 4, 3},      {1024, 320, 24, 136, 768, 38, 3, 6, 0},
    {1280, 520, 96, 112, 960, 40, 1, 3, 3},     {1280, 408, 48, 112, 1024, 42, 1, 3, 3},
    {1366, 426, 70, 143, 768, 30, 3, 3, 3},     {1400, 464, 88, 144, 1050, 39, 3, 4, 2},
    {1440, 464, 80, 152, 900, 34, 3, 6, 2},     {1600, 200, 24, 80, 900, 100, 1, 3, 3},
    {1680, 560, 104, 176, 1050, 39, 3, 6, 2},   {1920, 280, 88, 44, 1080, 45, 4, 5, 3},
    {1920, 720, 528, 44, 1080, 45, 4, 5, 3},    {1920, 672, 136, 200, 1200, 45, 3, 6, 2},
    {2048, 202, 26, 80, 1152, 48, 1, 3, 3},     {800, 160, 48, 32, 600, 36, 3, 4, 1},
    {2560, 944, 192, 280, 1600, 58, 3, 6, 2},   {3840, 560, 176, 88, 2160, 90, 8, 10, 3},
    {3840, 1440, 1056, 88, 2160, 90, 8, 10, 3}, {4096, 304, 88, 88, 2160, 90, 8, 10, 3},
    {4096, 1184, 968, 88, 2160, 90, 8, 10, 3},
};

// Which table row a size and integer refresh rate select.
struct SMatch {
    uint16_t width;
    uint16_t height;
    int refresh;
    int id;
};
const SMatch kMatches[] = {
    {800, 600, 60, 0},    {1024, 768, 60, 1},   {1280, 960, 60, 2},   {1280, 1024, 60, 3},
    {1366, 768, 60, 4},   {1400, 1050, 60, 5},  {1440, 900, 60, 6},   {1600, 900, 60, 7},
    {1680, 1050, 60, 8},  {1920, 1080, 60, 9},  {1920, 1080, 30, 9},  {1920, 1080, 50, 10},
    {1920, 1200, 60, 11}, {2048, 1152, 60, 12}, {800, 600, 120, 13},  {2560, 1600, 60, 14},
    {3840, 2160, 60, 15}, {3840, 2160, 30, 15}, {3840, 2160, 50, 16}, {4096, 2160, 60, 17},
    {4096, 2160, 30, 17}, {4096, 2160, 50, 18},
};

template <class Timing>
void applyRow(const STableRow& row, Timing* out) {
    out->hBlank = row.hBlank;
    out->hFrontPorch = row.hFront;
    out->hSync = row.hSync;
    out->vBlank = row.vBlank;
    out->vFrontPorch = static_cast<uint8_t>(row.vFront);
    out->vSync = static_cast<uint8_t>(row.vSync);
    out->polarity = row.polarity;
}

uint8_t edidInputTypeLevel(uint8_t edidInputType, uint16_t flags, uint8_t& extension) {
    extension =
        (edidInputType >= 2 && edidInputType <= 6 && (flags & tagSVibVideoEDID::kNoExtension) == 0) ? 1 : 0;
    switch (edidInputType) {
        case 3:
        case 5:
        case 6:
            return 1;
        case 4:
            return 2;
        default:
            return 0;
    }
}

uint32_t requestInputType(uint8_t portType) {
    using namespace videoPortType;
    switch (portType) {
        case kDviIn:
        case kHdmi13In:
        case kDualDviIn:
        case kHdmi20In:
        case kHdmi21In:
            return EInputType_Hdmi;
        case kHdbtIn:
        case kHdbtOut:
            return EInputType_HdBaseT;
        default:
            return EInputType_Dp;
    }
}

uint32_t requestStandard(const tagSVibVideoEDID& s, uint32_t unchanged) {
    if (s.sourceMode() == tagSVibVideoEDID::kSourceCustom) {
        return ECalTiming_Custom;
    }
    switch (s.standardSelector()) {
        case 0:
            return ECalTiming_CvtNormal;
        case 1:
            return ECalTiming_CvtReduced;
        case 2:
            return ECalTiming_Table;
        default:
            return unchanged;
    }
}

uint32_t requestBitWidth(uint16_t flags) {
    switch (flags & tagSVibVideoEDID::kColourDepthMask) {
        case 1:
            return EBitWidth_10;
        case 2:
            return EBitWidth_12;
        default:
            return EBitWidth_8;
    }
}

// Blanking of the settings' custom fields (pixel clock left to the caller).
template <class Timing>
void customBlanking(const tagSVibVideoEDID& s, Timing& t) {
    t.hBlank = static_cast<uint16_t>(s.customHFront() + s.customHSync() + s.customHBack());
    t.hFrontPorch = s.customHFront();
    t.hSync = s.customHSync();
    t.vBlank = static_cast<uint16_t>(s.customVFront() + s.customVSync() + s.customVBack());
    t.vFrontPorch = s.customVFront();
    t.vSync = s.customVSync();
    t.width = s.width;
    t.height = s.height;
    t.polarity = static_cast<uint8_t>((s.customHPolarity() & 1) | ((s.customVPolarity() & 1) << 1));
}

// Timing of the first detailed descriptor of a stored EDID.
template <class Timing>
uint64_t decodeStoredDescriptor(const tagSVibVideoEDID& s, Timing& t, uint32_t& hTotal, uint32_t& vTotal) {
    const uint8_t* d = s.body.data() + kDtdOffset;
    t.width = static_cast<uint16_t>(d[2] | ((d[4] & 0xF0) << 4));
    t.hBlank = static_cast<uint16_t>(d[3] | ((d[4] & 0x0F) << 8));
    t.height = static_cast<uint16_t>(d[5] | ((d[7] & 0xF0) << 4));
    t.vBlank = static_cast<uint16_t>(d[6] | ((d[7] & 0x0F) << 8));
    t.hFrontPorch = static_cast<uint16_t>(d[8] | ((d[11] & 0xC0) << 2));
    t.hSync = static_cast<uint16_t>(d[9] | ((d[11] & 0x30) << 4));
    t.vFrontPorch = static_cast<uint8_t>((d[10] >> 4) | ((d[11] & 0x0C) << 2));
    t.vSync = static_cast<uint8_t>((d[10] & 0x0F) | ((d[11] & 0x03) << 4));
    t.polarity = 0;
    hTotal = static_cast<uint32_t>(t.width) + t.hBlank;
    vTotal = static_cast<uint32_t>(t.height) + t.vBlank;
    return static_cast<uint64_t>(bytes::getLE16(d)) * kDtdClockUnitHz;
}

bool quadPixelPort(uint8_t portType, uint32_t area) {
    return portType == videoPortType::kHdmi20Out && area >= kHdmi20OutQuadPixels;
}
bool dualPixelPort(uint8_t portType, uint32_t area) {
    return (portType == videoPortType::kHdmi14Out || portType == videoPortType::kHdmi13Out) &&
           area >= kHdmi1xOutDualPixels;
}

uint8_t cvtVSync(uint16_t width, uint16_t height) {
    const uint32_t c = (static_cast<uint32_t>(width) + 7) / 8 * 8;
    auto aspect = [&](float num, float den) {
        return static_cast<uint32_t>(
            std::floor(static_cast<float>(height) * num / den / kCvtCellGranularity) * kCvtCellGranularity);
    };
    if (c == aspect(4, 3)) {
        return 4;
    }
    if (c == aspect(16, 9)) {
        return 5;
    }
    if (c == aspect(16, 10)) {
        return 6;
    }
    if (c == aspect(5, 4) || c == aspect(15, 9)) {
        return 7;
    }
    return 10;
}

// Blanking of the CVT formula in single precision; the pixel clock is the caller's.
template <class Timing>
void cvtBlanking(uint16_t width, uint16_t height, float refresh, bool reduced, Timing* out) {
    const uint8_t vSync = cvtVSync(width, height);
    const float c = static_cast<float>((static_cast<uint32_t>(width) + 7) / 8 * 8);
    if (reduced) {
        const float hPeriodEst = (1000000.0f / refresh - kRbMinVBlankUs) / static_cast<float>(height);
        int vbi = saturateCast<int>(std::floor(kRbMinVBlankUs / hPeriodEst)) + 1;
        vbi = std::max(vbi, vSync + kRbMinVBackPorch);
        out->vBlank = saturateCast<uint16_t>(vbi);
        out->hBlank = kRbHBlank;
        out->hSync = kRbHSync;
        out->hFrontPorch = kRbHFront;
        out->polarity = kPolarityHPositive;
    } else {
        const float p =
            (1.0f / refresh - kMinVSyncBpSeconds) / static_cast<float>(height + kMinVPorch) * 1000000.0f;
        float duty = kCPrime - kMPrime * p / 1000.0f;
        duty = std::max(duty, kMinDuty);
        const float hBlank = std::floor(duty * c / (100.0f - duty) / 16.0f) * 16.0f;
        const float hSync = std::floor((c + hBlank) * kHSyncPercent / 8.0f) * 8.0f;
        const uint16_t hBlankInt = saturateCast<uint16_t>(hBlank);
        const uint16_t hSyncInt = saturateCast<uint16_t>(hSync);
        out->hBlank = hBlankInt;
        out->hSync = hSyncInt;
        out->hFrontPorch = static_cast<uint16_t>(hBlankInt - hBlankInt / 2 - hSyncInt);
        const int vSyncBp = saturateCast<int>(std::floor(kMinVSyncBpUs / p)) + 1;
        out->vBlank = saturateCast<uint16_t>(std::max(vSyncBp, vSync + kMinVPorch) + kMinVPorch);
        out->polarity = kPolarityVPositive;
    }
    out->vFrontPorch = kCvtVFront;
    out->vSync = vSync;
}

void logDetail(uint16_t w, uint16_t h, double freq, uint32_t standard, int id, uint16_t hBlank,
               uint16_t hFront, uint16_t hSync, uint16_t vBlank, uint8_t vFront, uint8_t vSync, uint8_t pol,
               double clk) {
    spdlog::debug("{}: h_pixels={}, v_lines={}, freq={}, standard={}, timingId={}", "CalculateDetailTiming",
                  w, h, freq, standard, id);
    spdlog::debug("{}: hBlank={}, hFrontPorch={}, hSync={}, vBlank={}, vFrontPorch={}, vSync={}",
                  "CalculateDetailTiming", hBlank, hFront, hSync, vBlank, vFront, vSync);
    spdlog::debug("{}: vsynPositivePol={}, hsyncPositivePol={}, pixelClk={}", "CalculateDetailTiming",
                  (pol & kPolarityVPositive) ? 1 : 0, (pol & kPolarityHPositive) ? 1 : 0, clk);
}

// The _lcd clock: (width + h blank) × the refresh in whole hundredths × (height + v blank) / 100.
double lcdClock(uint32_t hTotal, double refresh, uint32_t vTotal) {
    return static_cast<double>(hTotal) * std::round(refresh * 100.0) * static_cast<double>(vTotal) / 100.0;
}

}  // namespace

uint16_t tagSVibVideoEDID::customHFront() const {
    return bytes::getLE16(body.data() + kCustomHFront);
}
uint8_t tagSVibVideoEDID::customVFront() const {
    return body[kCustomVFront];
}
uint16_t tagSVibVideoEDID::customHSync() const {
    return bytes::getLE16(body.data() + kCustomHSync);
}
uint8_t tagSVibVideoEDID::customVSync() const {
    return body[kCustomVSync];
}
uint8_t tagSVibVideoEDID::customHPolarity() const {
    return body[kCustomHPol];
}
uint8_t tagSVibVideoEDID::customVPolarity() const {
    return body[kCustomVPol];
}
uint16_t tagSVibVideoEDID::customHBack() const {
    return bytes::getLE16(body.data() + kCustomHBack);
}
uint16_t tagSVibVideoEDID::customVBack() const {
    return bytes::getLE16(body.data() + kCustomVBack);
}

void tagSVibVideoEDID::setCustomBlanking(uint16_t hFront, uint16_t hSync, uint16_t hBack, uint16_t vFront,
                                         uint16_t vSync, uint16_t vBack, uint8_t hPositive,
                                         uint8_t vPositive) {
    bytes::putLE16(body.data() + kCustomHFront, hFront);
    bytes::putLE16(body.data() + kCustomVFront, vFront);
    bytes::putLE16(body.data() + kCustomHSync, hSync);
    bytes::putLE16(body.data() + kCustomVSync, vSync);
    body[kCustomHPol] = hPositive;
    body[kCustomVPol] = vPositive;
    bytes::putLE16(body.data() + kCustomHBack, hBack);
    bytes::putLE16(body.data() + kCustomVBack, vBack);
}

void tagSVibVideoEDID::toBytes(uint8_t* out) const {
    bytes::putLE16(out + 0, refresh100);
    bytes::putLE16(out + 2, width);
    bytes::putLE16(out + 4, height);
    bytes::putLE16(out + 6, flags);
    bytes::putLE16(out + 8, reserved);
    std::copy(body.begin(), body.end(), out + kBodyOffset);
}

tagSVibVideoEDID tagSVibVideoEDID::fromBytes(const uint8_t* in) {
    tagSVibVideoEDID s;
    s.refresh100 = bytes::getLE16(in + 0);
    s.width = bytes::getLE16(in + 2);
    s.height = bytes::getLE16(in + 4);
    s.flags = bytes::getLE16(in + 6);
    s.reserved = bytes::getLE16(in + 8);
    std::copy(in + kBodyOffset, in + kBodyOffset + kEdidSize, s.body.begin());
    return s;
}

namespace {

// The refresh of the settings: the NTSC-style rates exactly in single precision; the _lcd form
// always divides by 100.
void requestRefresh(const tagSVibVideoEDID& s, float& refresh) {
    if (s.refresh100 == kStored5994) {
        refresh = kRate5994;
    } else if (s.refresh100 == kStored2997) {
        refresh = kRate2997;
    } else {
        refresh = static_cast<float>(s.refresh100) / 100.0f;
    }
}
void requestRefresh(const tagSVibVideoEDID& s, double& refresh) {
    refresh = static_cast<double>(s.refresh100) / 100.0;
}

void customClock(const tagSVibVideoEDID& s, float refresh, tagSBlankTiming& t) {
    t.pixelClock =
        saturateCast<uint32_t>(refresh * static_cast<float>(static_cast<uint32_t>(s.width) + t.hBlank) *
                               static_cast<float>(static_cast<uint32_t>(s.height) + t.vBlank));
}
void customClock(const tagSVibVideoEDID& s, double refresh, tagSBlankTiming_lcd& t) {
    t.pixelClock =
        refresh * (static_cast<double>(s.width) + t.hBlank) * (static_cast<double>(s.height) + t.vBlank);
}

template <class Request>
bool toEdidProtocol(const char* name, uint8_t productCode, uint8_t portType, uint8_t portIdx,
                    uint8_t edidInputType, const tagSVibVideoEDID* settings, Request* out) {
    if (settings == nullptr || out == nullptr) {
        return false;
    }
    const tagSVibVideoEDID& s = *settings;
    out->inputType = requestInputType(portType);
    out->hdmiLevel = edidInputTypeLevel(edidInputType, s.flags, out->extension);
    out->width = s.width;
    out->height = s.height;
    requestRefresh(s, out->refresh);
    out->standard = requestStandard(s, out->standard);
    out->bitWidth = requestBitWidth(s.flags);
    out->colourFlags = kInputColourFlags;
    out->productCode = productCode;
    out->portIdx = portIdx & 0x0F;
    auto& t = out->timing;
    customBlanking(s, t);
    t.refresh = out->refresh;
    customClock(s, out->refresh, t);
    spdlog::debug(
        "{}: hBlank={}, hFrontPorch={}, hSync={}, vBlank={}, vFrontPorch={}, vSync={}, pixelClk={}, "
        "polarity={}",
        name, t.hBlank, t.hFrontPorch, t.hSync, t.vBlank, t.vFrontPorch, t.vSync, t.pixelClock, t.polarity);
    return true;
}

}  // namespace

bool VideoProcessorProtocolToEDIDProtocol(uint8_t productCode, uint8_t portType, uint8_t portIdx,
                                          uint8_t edidInputType, const tagSVibVideoEDID* settings,
                                          tagSEDIDProtocal* out) {
    return toEdidProtocol("VideoProcessorProtocolToEDIDProtocol", productCode, portType, portIdx,
                          edidInputType, settings, out);
}

bool VideoProcessorProtocolToEDIDProtocol_lcd(uint8_t productCode, uint8_t portType, uint8_t portIdx,
                                              uint8_t edidInputType, const tagSVibVideoEDID* settings,
                                              tagSEDIDProtocal_lcd* out) {
    return toEdidProtocol("VideoProcessorProtocolToEDIDProtocol_lcd", productCode, portType, portIdx,
                          edidInputType, settings, out);
}

namespace {

// The stored-EDID timing: plain with the integer refresh of the integer clock, _lcd exact.
void storedTiming(const tagSVibVideoEDID& s, tagSBlankTiming& t) {
    uint32_t hTotal = 0;
    uint32_t vTotal = 0;
    const uint64_t clock = decodeStoredDescriptor(s, t, hTotal, vTotal);
    t.pixelClock = static_cast<uint32_t>(clock);
    const uint64_t total = static_cast<uint64_t>(hTotal) * vTotal;
    // A descriptor with a zero total (no timing) gives refresh 0, not a division fault.
    t.refresh = total == 0 ? 0.0f : static_cast<float>(clock / total);
}
void storedTiming(const tagSVibVideoEDID& s, tagSBlankTiming_lcd& t) {
    uint32_t hTotal = 0;
    uint32_t vTotal = 0;
    const uint64_t clock = decodeStoredDescriptor(s, t, hTotal, vTotal);
    t.pixelClock = static_cast<double>(clock);
    const double total = static_cast<double>(hTotal) * vTotal;
    t.refresh = total == 0 ? 0.0 : static_cast<double>(clock) / total;
}

void toRequest(uint8_t portType, uint8_t portIdx, uint8_t edidInputType, const tagSVibVideoEDID* s,
               tagSEDIDProtocal* r) {
    VideoProcessorProtocolToEDIDProtocol(kServiceEdidProductCode, portType, portIdx, edidInputType, s, r);
}
void toRequest(uint8_t portType, uint8_t portIdx, uint8_t edidInputType, const tagSVibVideoEDID* s,
               tagSEDIDProtocal_lcd* r) {
    VideoProcessorProtocolToEDIDProtocol_lcd(kServiceEdidProductCode, portType, portIdx, edidInputType, s, r);
}

template <class Request, class Timing>
void calVideoTiming(uint8_t portType, uint8_t portIdx, uint8_t edidInputType,
                    const tagSVibVideoEDID* settings, Timing* out) {
    if (settings == nullptr || out == nullptr) {
        return;
    }
    const tagSVibVideoEDID& s = *settings;
    if (s.storedEdid()) {
        storedTiming(s, *out);
    } else {
        Request request;
        toRequest(portType, portIdx, edidInputType, settings, &request);
        if (request.standard == ECalTiming_Custom) {
            *out = request.timing;
        } else {
            CalculateDetailTiming(s.width, s.height, request.refresh, request.standard, request.bitWidth,
                                  out);
            out->width = s.width;
            out->height = s.height;
            out->refresh = request.refresh;
        }
    }
    const uint32_t area = static_cast<uint32_t>(out->width) * out->height;
    if (quadPixelPort(portType, area)) {
        out->pixelClock /= 4;
    } else if (dualPixelPort(portType, area)) {
        out->pixelClock /= 2;
    }
}

// The clock of a table row: single precision and truncated, or exact in whole hundredths.
void rowClock(float refresh, uint32_t hTotal, uint32_t vTotal, tagSBlankTiming* out) {
    out->pixelClock =
        saturateCast<uint32_t>(refresh * static_cast<float>(hTotal) * static_cast<float>(vTotal));
}
void rowClock(double refresh, uint32_t hTotal, uint32_t vTotal, tagSBlankTiming_lcd* out) {
    out->pixelClock = lcdClock(hTotal, refresh, vTotal);
}

template <class Rate, class Timing>
void calculateDetailTiming(uint16_t width, uint16_t height, Rate refresh, uint32_t standard, Timing* out) {
    if (out == nullptr) {
        return;
    }
    int id = -1;
    if (standard == ECalTiming_Table) {
        MatchTimingID(width, height, saturateCast<int>(refresh), &id);
    }
    if (id >= 0) {
        applyRow(kTimingData[id], out);
        rowClock(refresh, static_cast<uint32_t>(width) + out->hBlank,
                 static_cast<uint32_t>(height) + out->vBlank, out);
    } else {
        const bool reduced = standard == ECalTiming_CvtReduced || standard == ECalTiming_Table;
        CalCVTtiming(width, height, refresh, 0, reduced ? 1 : 0, 0, out);
    }
    logDetail(width, height, refresh, standard, id, out->hBlank, out->hFrontPorch, out->hSync, out->vBlank,
              out->vFrontPorch, out->vSync, out->polarity, out->pixelClock);
}

}  // namespace

void CalVideoTiming(uint8_t portType, uint8_t portIdx, uint8_t edidInputType,
                    const tagSVibVideoEDID* settings, tagSBlankTiming* out) {
    calVideoTiming<tagSEDIDProtocal>(portType, portIdx, edidInputType, settings, out);
}

void CalVideoTiming(uint8_t portType, uint8_t portIdx, uint8_t edidInputType,
                    const tagSVibVideoEDID* settings, tagSBlankTiming_lcd* out) {
    calVideoTiming<tagSEDIDProtocal_lcd>(portType, portIdx, edidInputType, settings, out);
}

void MatchTimingID(uint16_t width, uint16_t height, int refresh, int* id) {
    if (id == nullptr) {
        return;
    }
    for (const SMatch& m : kMatches) {
        if (m.width == width && m.height == height && m.refresh == refresh) {
            *id = m.id;
            return;
        }
    }
}

void CalculateDetailTiming(uint16_t width, uint16_t height, float refresh, uint32_t standard,
                           uint32_t /*bitWidth*/, tagSBlankTiming* out) {
    calculateDetailTiming(width, height, refresh, standard, out);
}

void CalculateDetailTiming(uint16_t width, uint16_t height, double refresh, uint32_t standard,
                           uint32_t /*bitWidth*/, tagSBlankTiming_lcd* out) {
    calculateDetailTiming(width, height, refresh, standard, out);
}

void CalCVTtiming(uint16_t width, uint16_t height, float refresh, int /*interlaced*/, int reducedBlanking,
                  int /*margins*/, tagSBlankTiming* out) {
    if (out == nullptr) {
        return;
    }
    cvtBlanking(width, height, refresh, reducedBlanking != 0, out);
    const uint32_t totals =
        (static_cast<uint32_t>(width) + out->hBlank) * (static_cast<uint32_t>(height) + out->vBlank);
    out->pixelClock = saturateCast<uint32_t>(static_cast<float>(totals) * refresh);
    spdlog::debug(
        "CalCVTtiming: hBlank={}, hFrontPorch={}, hSync={}, vBlank={}, vFrontPorch={}, vSync={}, "
        "pixelClk={}",
        out->hBlank, out->hFrontPorch, out->hSync, out->vBlank, out->vFrontPorch, out->vSync,
        out->pixelClock);
}

void CalCVTtiming(uint16_t width, uint16_t height, double refresh, int /*interlaced*/, int reducedBlanking,
                  int /*margins*/, tagSBlankTiming_lcd* out) {
    if (out == nullptr) {
        return;
    }
    // The blanking steps run in single precision in both forms; only the clock is exact here.
    cvtBlanking(width, height, static_cast<float>(refresh), reducedBlanking != 0, out);
    out->pixelClock = lcdClock(static_cast<uint32_t>(width) + out->hBlank, refresh,
                               static_cast<uint32_t>(height) + out->vBlank);
    spdlog::debug(
        "CalCVTtiming_lcd: hBlank={}, hFrontPorch={}, hSync={}, vBlank={}, vFrontPorch={}, vSync={}, "
        "pixelClk={}",
        out->hBlank, out->hFrontPorch, out->hSync, out->vBlank, out->vFrontPorch, out->vSync,
        out->pixelClock);
}

bool hasValidDecimal(double x) {
    return std::fabs(x - std::trunc(x)) > 0.00001;
}
