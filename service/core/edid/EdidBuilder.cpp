#include "core/edid/EdidBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "platform/ByteOrder.h"
#include "runtime/common/Saturate.h"

namespace {

constexpr uint8_t kEdidHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Base block offsets and fixed content.
constexpr size_t kManufacturer = 8;
constexpr uint8_t kManufacturerId[2] = {0x5E, 0x08};  // "WPH"
constexpr size_t kProductCode = 10;
constexpr size_t kYear = 17;
constexpr uint8_t kYear2017 = 0x1B;
constexpr size_t kVersion = 18;
constexpr uint8_t kVersion13[2] = {0x01, 0x03};
constexpr size_t kInputDefinition = 20;
constexpr uint8_t kDigitalInput = 0x80;
constexpr size_t kGamma = 23;
constexpr uint8_t kGamma22 = 0x78;
constexpr size_t kFeatures = 24;
constexpr uint8_t kRgbPreferredTiming = 0x0A;
constexpr size_t kChromaticity = 25;
constexpr uint8_t kChromaticityBytes[10] = {0xC0, 0x01, 0xAF, 0x50, 0x30, 0xB6, 0x23, 0x0D, 0x50, 0x54};
constexpr size_t kEstablished = 35;
constexpr uint8_t kEstablished640x480[3] = {0x20, 0x00, 0x00};
constexpr size_t kStandardTimings = 38;
constexpr size_t kStandardTimingCount = 8;
constexpr size_t kDtd = 54;
constexpr size_t kDescriptorSize = 18;
constexpr size_t kSerialDescriptor = 72;
constexpr size_t kNameDescriptor = 90;
constexpr size_t kRangeDescriptor = 108;
constexpr size_t kExtensionCount = 126;
constexpr size_t kChecksum = 127;
constexpr uint8_t kTagSerial = 0xFF;
constexpr uint8_t kTagName = 0xFC;
constexpr uint8_t kTagRange = 0xFD;
constexpr uint8_t kRangeLimits[4] = {0x17, 0x78, 0x1E, 0xFF};  // 23-120 Hz, 30-255 kHz
constexpr uint32_t kRangeClockUnit = 10000000;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kDtdDigitalSeparate = 0x18;
constexpr uint32_t kDtdClockUnit = 10000;
constexpr uint16_t kMaxDescriptorSize = 4095;
constexpr uint16_t kFallbackWidth = 3840;
constexpr uint16_t kFallbackHeight = 2160;
constexpr float kFallbackRefresh = 60.0f;

// Extension block.
constexpr uint8_t kCtaTag = 0x02;
constexpr uint8_t kCtaRevision = 0x03;
constexpr size_t kCtaDtdOffset = 2;
constexpr size_t kCtaFlags = 3;
constexpr size_t kCtaFirstBlock = 4;
constexpr uint8_t kCtaUnderscanAudio = 0xC0;
constexpr uint8_t kCtaYcc444 = 0x20;
constexpr uint8_t kCtaYcc422 = 0x10;
constexpr uint8_t kCtaOneNativeDtd = 0x01;
constexpr uint8_t kVideoCapability[3] = {0xE2, 0x00, 0x55};
constexpr uint8_t kAudioBlock[4] = {0x23, 0x09, 0x06, 0x01};
constexpr uint8_t kVideoPreferenceHead[2] = {0xE2, 0x0D};
constexpr uint8_t kHdmi2Tail[16] = {0xE3, 0x06, 0x0F, 0x01, 0xE3, 0x05, 0xFF, 0x80,
                                    0xE3, 0x0E, 0xFF, 0x80, 0xE3, 0x0F, 0xFF, 0x80};
constexpr uint8_t kFixedDtd1920x1200[kDescriptorSize] = {0x28, 0x3C, 0x80, 0xA0, 0x70, 0xB0,
                                                         0x23, 0x40, 0x30, 0x20, 0x36, 0x00,
                                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x1A};
constexpr uint8_t kYcc420CapabilityMap[6] = {0xE5, 0x0F, 0x01, 0x00, 0x00, 0x00};
constexpr uint8_t kYcc420VdbHead[2] = {0xE2, 0x0E};
constexpr uint8_t kDefaultYcc420Vic = 198;
constexpr uint8_t kVdbTag = 0x40;
constexpr uint8_t kNativeFlag = 0x80;
constexpr uint8_t kLastNativeCapableVic = 64;
constexpr uint8_t kDefaultNativeVic = 16;
constexpr uint8_t kMiscNoVdb = 0x20;  // bit 5 of the device's miscellaneous switches
constexpr uint32_t kHdmi21Clock = 600000000;
constexpr uint32_t kHdmi14ClockUnit = 5000000;
constexpr uint8_t kHdmi14DeepColourClock = 0x21;  // 165 MHz
constexpr uint8_t kHdmiOui[3] = {0x03, 0x0C, 0x00};
constexpr uint8_t kHfOui[3] = {0xD8, 0x5D, 0xC4};

constexpr uint8_t kColourYcc444 = 0x02;
constexpr uint8_t kColourYcc422 = 0x04;
constexpr uint8_t kColourDeep420 = 0x08;
constexpr uint8_t kColourAnyMask = 0x07;

struct SVicRow {
    uint16_t width;
    uint16_t height;
    float refresh;
    uint8_t vic;
};

const SVicRow kHdmi1p4VicData[] = {
    {1920, 1080, 60, 16}, {640, 480, 60, 1},   {720, 480, 60, 2},    {1280, 720, 60, 4},
    {720, 576, 60, 18},   {1280, 720, 50, 19}, {1920, 1080, 50, 31},
};
const SVicRow kHdmi2p0Extra[] = {
    {1280, 720, 100, 41},  {1280, 720, 120, 47},  {1920, 1080, 100, 64}, {1920, 1080, 120, 63},
    {2560, 1080, 50, 89},  {2560, 1080, 60, 90},  {2560, 1080, 100, 91}, {2560, 1080, 120, 92},
    {3840, 2160, 30, 95},  {3840, 2160, 50, 96},  {3840, 2160, 60, 97},  {4096, 2160, 30, 100},
    {4096, 2160, 50, 101}, {4096, 2160, 60, 102},
};
const SVicRow kHdmi2p1Extra[] = {
    {3840, 2160, 120, 120}, {4096, 2160, 120, 219}, {5120, 2160, 30, 123}, {5120, 2160, 50, 125},
    {5120, 2160, 60, 126},  {5120, 2160, 120, 193}, {7680, 4320, 30, 196}, {10240, 4320, 30, 212},
};
const SVicRow kHdmi2p1Ycbcr420VdbData[] = {
    {7680, 4320, 50, 198},
    {7680, 4320, 60, 199},
    {10240, 4320, 50, 214},
    {10240, 4320, 60, 215},
};
const SVicRow kPriorityData[] = {
    {4096, 2160, 60, 102},  {4096, 2160, 50, 101},  {4096, 2160, 30, 100}, {4096, 2160, 120, 219},
    {5120, 2160, 30, 123},  {5120, 2160, 50, 125},  {5120, 2160, 60, 126}, {5120, 2160, 120, 193},
    {7680, 4320, 60, 199},  {7680, 4320, 50, 198},  {7680, 4320, 30, 196}, {10240, 4320, 60, 215},
    {10240, 4320, 50, 214}, {10240, 4320, 30, 212},
};
struct SClockRow {
    uint16_t width;
    uint16_t height;
    float refresh;
    uint32_t mhz;
};
const SClockRow kPixelClkData[] = {
    {4096, 2160, 60, 594},   {4096, 2160, 50, 594},   {4096, 2160, 30, 297},  {4096, 2160, 120, 1188},
    {5120, 2160, 30, 396},   {5120, 2160, 50, 743},   {5120, 2160, 60, 743},  {5120, 2160, 120, 1485},
    {7680, 4320, 60, 2970},  {7680, 4320, 50, 2376},  {7680, 4320, 30, 1188}, {10240, 4320, 60, 2970},
    {10240, 4320, 50, 2970}, {10240, 4320, 30, 1485},
};
const uint8_t kHdmi1p4VicBuff[] = {16, 1, 2, 4, 18, 19, 31};
const uint8_t kHdmi2p0VicBuff[] = {16, 1,  2,  4,  18, 19, 31, 68, 69, 76, 41,  47,  63,  64,  70,
                                   71, 77, 78, 89, 90, 91, 92, 95, 96, 97, 100, 101, 102, 106, 107};

constexpr float kRowRefreshTolerance = 0.001f;

template <class Row>
bool rowMatches(const Row& r, uint16_t w, uint16_t h, float refresh) {
    return r.width == w && r.height == h && std::fabs(r.refresh - refresh) < kRowRefreshTolerance;
}

// VIC of the first matching row of the tables, in order; 0 when none.
int findVic(std::initializer_list<std::pair<const SVicRow*, size_t>> tables, uint16_t w, uint16_t h,
            float r) {
    for (const auto& t : tables) {
        for (size_t i = 0; i < t.second; ++i) {
            if (rowMatches(t.first[i], w, h, r)) {
                return t.first[i].vic;
            }
        }
    }
    return 0;
}

template <size_t N>
std::pair<const SVicRow*, size_t> table(const SVicRow (&rows)[N]) {
    return {rows, N};
}

int vic1p4(uint16_t w, uint16_t h, float r) {
    return findVic({table(kHdmi1p4VicData)}, w, h, r);
}
int vic2p0(uint16_t w, uint16_t h, float r) {
    return findVic({table(kHdmi1p4VicData), table(kHdmi2p0Extra)}, w, h, r);
}
int vic2p1(uint16_t w, uint16_t h, float r) {
    return findVic({table(kHdmi1p4VicData), table(kHdmi2p0Extra), table(kHdmi2p1Extra)}, w, h, r);
}
int vicPriority(uint16_t w, uint16_t h, float r) {
    return findVic({table(kPriorityData)}, w, h, r);
}
int vic420(uint16_t w, uint16_t h, float r) {
    return findVic({table(kHdmi2p1Ycbcr420VdbData)}, w, h, r);
}

uint8_t checksum(const uint8_t* block) {
    unsigned sum = 0;
    for (size_t i = 0; i < kEdidBlockSize - 1; ++i) {
        sum += block[i];
    }
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

unsigned blockSum(const uint8_t* block) {
    unsigned sum = 0;
    for (size_t i = 0; i < kEdidBlockSize; ++i) {
        sum += block[i];
    }
    return sum & 0xFF;
}

uint8_t miscSwitchesOfDevice() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper == nullptr || helper->getBasicData() == nullptr) {
        return 0;
    }
    return helper->getBasicData()->GetVpMiscellaneous();
}

const char* connectorWord(uint32_t inputType) {
    switch (inputType) {
        case EInputType_Dvi:
        case EInputType_DualDvi:
            return "DVI";
        case EInputType_Dp:
            return "DP";
        case EInputType_HdBaseT:
            return "HDBaseT";
        default:
            return "HDMI";
    }
}

void fillName(std::array<uint8_t, tagSEDIDProtocal::kNameSize>& name, const std::string& text) {
    name.fill(kBlank);
    std::string t = text.substr(0, name.size() - 1);
    std::copy(t.begin(), t.end(), name.begin());
    name[t.size()] = kLineFeed;
}

void writeDescriptor(uint8_t* d, const tagSBlankTiming& t) {
    bytes::putLE16(d, static_cast<uint16_t>(t.pixelClock / kDtdClockUnit));
    const uint16_t vFront = t.vFrontPorch;
    const uint16_t vSync = t.vSync;
    d[2] = static_cast<uint8_t>(t.width);
    d[3] = static_cast<uint8_t>(t.hBlank);
    d[4] = static_cast<uint8_t>(((t.width >> 8) & 0x0F) << 4 | ((t.hBlank >> 8) & 0x0F));
    d[5] = static_cast<uint8_t>(t.height);
    d[6] = static_cast<uint8_t>(t.vBlank);
    d[7] = static_cast<uint8_t>(((t.height >> 8) & 0x0F) << 4 | ((t.vBlank >> 8) & 0x0F));
    d[8] = static_cast<uint8_t>(t.hFrontPorch);
    d[9] = static_cast<uint8_t>(t.hSync);
    d[10] = static_cast<uint8_t>((vFront & 0x0F) << 4 | (vSync & 0x0F));
    d[11] = static_cast<uint8_t>(((t.hFrontPorch >> 8) & 0x03) << 6 | ((t.hSync >> 8) & 0x03) << 4 |
                                 ((vFront >> 4) & 0x03) << 2 | ((vSync >> 4) & 0x03));
    // Bytes 12-16: image size and borders not given.
    const uint8_t hPos = (t.polarity & kPolarityHPositive) ? 1 : 0;
    const uint8_t vPos = (t.polarity & kPolarityVPositive) ? 1 : 0;
    d[17] = static_cast<uint8_t>(kDtdDigitalSeparate | (hPos << 1) | (vPos << 2));
}

void writeTextDescriptor(uint8_t* d, uint8_t tag, const uint8_t* text, size_t len) {
    d[3] = tag;
    std::copy(text, text + len, d + 5);
}

bool hdmi2(uint8_t level) {
    return level == 1 || level == 2;
}

// The clock the data blocks describe: the base block's, or for sizes beyond a descriptor the
// clock of the size's own format.
uint32_t dataBlockClock(const tagSEDIDProtocal& r) {
    if (r.width <= kMaxDescriptorSize && r.height <= kMaxDescriptorSize) {
        return r.timing.pixelClock;
    }
    for (const SClockRow& row : kPixelClkData) {
        if (rowMatches(row, r.width, r.height, r.refresh)) {
            return row.mhz * 1000000u;
        }
    }
    tagSBlankTiming cvt;
    CalCVTtiming(r.width, r.height, r.refresh, 0, 1, 0, &cvt);
    return cvt.pixelClock;
}

void appendVdb(const tagSEDIDProtocal& r, uint32_t clock, std::vector<uint8_t>& out) {
    int native = 0;
    const bool highClock = clock > kHdmi21Clock;
    if ((r.colourFlags & kColourAnyMask) != 0 && highClock) {
        native = vic2p1(r.width, r.height, r.refresh);
    } else if (r.hdmiLevel != 0) {
        native = vic2p0(r.width, r.height, r.refresh);
    } else {
        native = vic1p4(r.width, r.height, r.refresh);
    }
    const bool found = native != 0;
    if (!found) {
        native = kDefaultNativeVic;
    }
    std::vector<uint8_t> codes;
    codes.push_back(native <= kLastNativeCapableVic ? static_cast<uint8_t>(native | kNativeFlag)
                                                    : static_cast<uint8_t>(native));
    const uint8_t* list = r.hdmiLevel != 0 ? kHdmi2p0VicBuff : kHdmi1p4VicBuff;
    const size_t listLen = r.hdmiLevel != 0 ? sizeof(kHdmi2p0VicBuff) : sizeof(kHdmi1p4VicBuff);
    for (size_t i = 0; i < listLen; ++i) {
        if (list[i] != native) {
            codes.push_back(list[i]);
        }
    }
    out.push_back(static_cast<uint8_t>(kVdbTag | codes.size()));
    out.insert(out.end(), codes.begin(), codes.end());
    if ((r.colourFlags & kColourDeep420) != 0 && highClock && r.hdmiLevel == 2) {
        if (found && vic2p1(r.width, r.height, r.refresh) == native) {
            out.insert(out.end(), std::begin(kYcc420CapabilityMap), std::end(kYcc420CapabilityMap));
        } else {
            const int v = vic420(r.width, r.height, r.refresh);
            out.insert(out.end(), std::begin(kYcc420VdbHead), std::end(kYcc420VdbHead));
            out.push_back(v != 0 ? static_cast<uint8_t>(v) : kDefaultYcc420Vic);
        }
    }
}

void appendVsdb(const tagSEDIDProtocal& r, uint32_t clock, std::vector<uint8_t>& out) {
    const bool noVdb = (r.miscSwitches & kMiscNoVdb) != 0;
    const bool longForm = !noVdb && hdmi2(r.hdmiLevel);
    std::vector<uint8_t> b(longForm ? 14 : 11, 0);
    b[0] = longForm ? 0x6D : 0x6A;
    std::copy(std::begin(kHdmiOui), std::end(kHdmiOui), b.begin() + 1);
    b[4] = static_cast<uint8_t>(r.portIdx << 4);
    b[5] = 0;
    const bool deep = r.bitWidth == EBitWidth_10 || r.bitWidth == EBitWidth_12;
    uint8_t dc = r.bitWidth == EBitWidth_12 ? 0x30 : (r.bitWidth == EBitWidth_10 ? 0x10 : 0x00);
    if ((r.colourFlags & kColourYcc444) != 0 && deep) {
        dc |= 0x08;
    }
    b[6] = dc;
    if (hdmi2(r.hdmiLevel)) {
        b[7] = 0x78;
        b[8] = 0x20;
        b[9] = 0;
        if (longForm) {
            b[10] = 0x60;
            b[11] = 0x01;
            b[12] = 0x02;
            b[13] = 0x03;
        }
    } else {
        b[7] = deep ? kHdmi14DeepColourClock
                    : static_cast<uint8_t>((static_cast<uint64_t>(clock) + kHdmi14ClockUnit - 1) /
                                           kHdmi14ClockUnit);
    }
    out.insert(out.end(), b.begin(), b.end());
}

void appendHfVsdb(const tagSEDIDProtocal& r, uint32_t clock, std::vector<uint8_t>& out) {
    const bool deep420 = (r.colourFlags & kColourDeep420) != 0 && r.bitWidth == EBitWidth_12;
    const bool fastLink = r.hdmiLevel == 2 && clock > kHdmi21Clock;
    std::vector<uint8_t> b = {
        static_cast<uint8_t>(fastLink ? 0x6A : 0x67), kHfOui[0], kHfOui[1], kHfOui[2], 0x01, 0x78, 0xC8};
    if (fastLink) {
        b.push_back(deep420 ? 0x63 : 0x60);
        b.insert(b.end(), {0x00, 0x18, 0x78});
    } else {
        b.push_back(deep420 ? 0x03 : 0x00);
    }
    out.insert(out.end(), b.begin(), b.end());
}

}  // namespace

void ProductNameBySenderType(uint8_t boardType, uint32_t inputType, uint8_t /*unused*/,
                             uint8_t customProductType,
                             std::array<uint8_t, tagSEDIDProtocal::kNameSize>& name) {
    constexpr uint8_t kDviBoardType = 16;
    constexpr uint8_t kCustomProductWithoutBrand = 1;
    std::string text = customProductType == kCustomProductWithoutBrand ? "" : "N-";
    text += boardType == kDviBoardType ? "DVI" : connectorWord(inputType);
    fillName(name, text);
}

void Init1p3VersionEdidBaseBlock(uint8_t* out, uint8_t productCode, uint8_t extensionCount,
                                 uint8_t /*hdmiLevel*/, const tagSEDIDProtocal* request) {
    std::copy(std::begin(kEdidHeader), std::end(kEdidHeader), out);
    std::copy(std::begin(kManufacturerId), std::end(kManufacturerId), out + kManufacturer);
    out[kProductCode] = productCode;
    out[kYear] = kYear2017;
    std::copy(std::begin(kVersion13), std::end(kVersion13), out + kVersion);
    out[kInputDefinition] = kDigitalInput;
    out[kGamma] = kGamma22;
    out[kFeatures] = kRgbPreferredTiming;
    std::copy(std::begin(kChromaticityBytes), std::end(kChromaticityBytes), out + kChromaticity);
    std::copy(std::begin(kEstablished640x480), std::end(kEstablished640x480), out + kEstablished);
    for (size_t i = 0; i < kStandardTimingCount * 2; ++i) {
        out[kStandardTimings + i] = 0x01;
    }
    writeDescriptor(out + kDtd, request->timing);

    const uint8_t serial[13] = {'0',    '0',    '0',    kLineFeed, kBlank, kBlank, kBlank,
                                kBlank, kBlank, kBlank, kBlank,    kBlank, kBlank};
    writeTextDescriptor(out + kSerialDescriptor, kTagSerial, serial, sizeof(serial));
    writeTextDescriptor(out + kNameDescriptor, kTagName, request->productName.data(),
                        request->productName.size());
    uint8_t* range = out + kRangeDescriptor;
    range[3] = kTagRange;
    std::copy(std::begin(kRangeLimits), std::end(kRangeLimits), range + 5);
    range[9] = static_cast<uint8_t>(
        (static_cast<uint64_t>(request->timing.pixelClock) + kRangeClockUnit - 1) / kRangeClockUnit);
    range[10] = 0x00;
    range[11] = kLineFeed;
    std::fill(range + 12, range + kDescriptorSize, kBlank);
    out[kExtensionCount] = extensionCount;
    out[kChecksum] = checksum(out);
}

void EDIDBaseBlock(tagSEDIDProtocal* request, uint8_t* out) {
    uint16_t w = request->width;
    uint16_t h = request->height;
    float refresh = request->refresh;
    if (w > kMaxDescriptorSize || h > kMaxDescriptorSize) {
        // A descriptor holds 12-bit sizes; such formats are announced through their VIC instead.
        w = kFallbackWidth;
        h = kFallbackHeight;
        refresh = kFallbackRefresh;
    }
    tagSBlankTiming t;
    if (request->standard == ECalTiming_Custom) {
        t = request->timing;
    } else {
        CalculateDetailTiming(w, h, refresh, request->standard, request->bitWidth, &t);
    }
    t.width = w;
    t.height = h;
    t.refresh = refresh;
    request->timing = t;
    Init1p3VersionEdidBaseBlock(out, request->productCode, request->extension, request->hdmiLevel, request);
}

void EDIDExtendBlock(const tagSEDIDProtocal* request, uint8_t* out) {
    const tagSEDIDProtocal& r = *request;
    const uint32_t clock = dataBlockClock(r);
    uint8_t* block = out + kEdidBlockSize;
    std::fill(block, block + kEdidBlockSize, 0);
    block[0] = kCtaTag;
    block[1] = kCtaRevision;
    uint8_t flags = kCtaUnderscanAudio | kCtaOneNativeDtd;
    if ((r.colourFlags & kColourYcc444) != 0) {
        flags |= kCtaYcc444;
    }
    if ((r.colourFlags & kColourYcc422) != 0) {
        flags |= kCtaYcc422;
    }
    block[kCtaFlags] = flags;

    std::vector<uint8_t> blocks(std::begin(kVideoCapability), std::end(kVideoCapability));
    if ((r.miscSwitches & kMiscNoVdb) == 0) {
        appendVdb(r, clock, blocks);
    }
    blocks.insert(blocks.end(), std::begin(kAudioBlock), std::end(kAudioBlock));
    if (const int pref = vicPriority(r.width, r.height, r.refresh); pref != 0) {
        blocks.insert(blocks.end(), std::begin(kVideoPreferenceHead), std::end(kVideoPreferenceHead));
        blocks.push_back(static_cast<uint8_t>(pref));
    }
    appendVsdb(r, clock, blocks);
    if (r.hdmiLevel != 0) {
        appendHfVsdb(r, clock, blocks);
        blocks.insert(blocks.end(), std::begin(kHdmi2Tail), std::end(kHdmi2Tail));
    }
    // The largest set of blocks (HDMI 2.1 with every optional block) leaves room for the descriptor.
    const size_t dtdOffset = kCtaFirstBlock + blocks.size();
    std::copy(blocks.begin(), blocks.end(), block + kCtaFirstBlock);
    block[kCtaDtdOffset] = static_cast<uint8_t>(dtdOffset);
    if (r.hdmiLevel != 0) {
        std::copy(out + kDtd, out + kDtd + kDescriptorSize, block + dtdOffset);
    } else {
        std::copy(std::begin(kFixedDtd1920x1200), std::end(kFixedDtd1920x1200), block + dtdOffset);
    }
    block[kChecksum] = checksum(block);
}

void Edid1p3Standard(tagSEDIDProtocal* request, uint8_t* out) {
    std::fill(out, out + kEdidImageSize, 0);
    EDIDBaseBlock(request, out);
    if (request->extension == 1) {
        EDIDExtendBlock(request, out);
    }
}

int CalEDID(uint8_t boardType, uint8_t portType, uint8_t portIdx, uint8_t edidInputType,
            const tagSVibVideoEDID* settings, MyArray<uint8_t, kEdidImageSize>* out,
            uint8_t customProductType) {
    if (settings == nullptr || out == nullptr) {
        return 0;
    }
    if (settings->storedEdid()) {
        *out = settings->body;
        return 1;
    }
    tagSEDIDProtocal request;
    VideoProcessorProtocolToEDIDProtocol(kServiceEdidProductCode, portType, portIdx, edidInputType, settings,
                                         &request);
    request.miscSwitches = miscSwitchesOfDevice();
    ProductNameBySenderType(boardType, request.inputType, 0, customProductType, request.productName);
    Edid1p3Standard(&request, out->data());
    return 1;
}

bool GenerateEDIDDirect(uint32_t inputType, uint16_t width, uint16_t height, float refresh, uint32_t standard,
                        uint32_t bitWidth, uint8_t colourFlags, uint8_t extension, uint8_t hdmiLevel,
                        uint8_t portIdx, uint8_t productCode, const tagSBlankTiming* customTiming,
                        MyArray<uint8_t, kEdidImageSize>* out) {
    if (out == nullptr) {
        return false;
    }
    constexpr uint8_t kDirectKind = 3;
    constexpr float kSnap = 0.01f;
    constexpr float k5994 = 59.94f;
    constexpr float k2997 = 29.97f;
    tagSEDIDProtocal request;
    fillName(request.productName, std::string("N-") + connectorWord(inputType));
    if (std::fabs(refresh - k5994) < kSnap) {
        refresh = 59.94006f;
    } else if (std::fabs(refresh - k2997) < kSnap) {
        refresh = 29.97003f;
    }
    request.kind = kDirectKind;
    request.inputType = inputType;
    request.width = width;
    request.height = height;
    request.refresh = refresh;
    request.standard = standard;
    request.bitWidth = bitWidth;
    request.colourFlags = colourFlags;
    request.extension = extension;
    request.hdmiLevel = hdmiLevel;
    request.portIdx = portIdx;
    request.productCode = productCode;
    request.miscSwitches = miscSwitchesOfDevice();
    if (standard == ECalTiming_Custom && customTiming != nullptr) {
        request.timing = *customTiming;
    } else {
        request.timing.width = width;
        request.timing.height = height;
        request.timing.refresh = refresh;
    }
    Edid1p3Standard(&request, out->data());
    spdlog::info("GenerateEDIDDirect: successfully generated EDID, inputType:{}, {}x{}@{}, length:{}",
                 inputType, width, height, refresh, extension == 1 ? kEdidImageSize : kEdidBlockSize);
    return true;
}

bool ValidateEDIDData(const uint8_t* data, size_t length) {
    if (data == nullptr || length < kEdidBlockSize) {
        return false;
    }
    if (!std::equal(std::begin(kEdidHeader), std::end(kEdidHeader), data)) {
        spdlog::error("ValidateEDIDData: invalid EDID header");
        return false;
    }
    if (const unsigned sum = blockSum(data); sum != 0) {
        spdlog::error("ValidateEDIDData: base block checksum failed, sum:{}", sum);
        return false;
    }
    if (length >= kEdidImageSize) {
        const uint8_t* ext = data + kEdidBlockSize;
        if (ext[0] != kCtaTag) {
            spdlog::warn("ValidateEDIDData: unsupported extension block type: 0x{:02x}", ext[0]);
        }
        if (const unsigned sum = blockSum(ext); sum != 0) {
            spdlog::error("ValidateEDIDData: extension block checksum failed, sum:{}", sum);
            return false;
        }
    }
    spdlog::info("ValidateEDIDData: EDID validation successful for {} bytes", length);
    return true;
}

bool ParseEDIDCompleteInfo(const uint8_t* data, tagSEDIDCompleteInfo* info) {
    if (data == nullptr || info == nullptr) {
        return false;
    }
    if (!std::equal(std::begin(kEdidHeader), std::end(kEdidHeader), data)) {
        spdlog::error("EDID header is invalid");
        return false;
    }
    spdlog::info("parse edid version = {} ", data[kVersion] * 10 + data[kVersion + 1]);
    // A summary describes this image alone, whatever the record held before.
    *info = tagSEDIDCompleteInfo{};
    tagSEDIDCompleteInfo& i = *info;
    const uint8_t* d = data + kDtd;
    const uint16_t hBlank = static_cast<uint16_t>(d[3] | ((d[4] & 0x0F) << 8));
    const uint16_t vBlank = static_cast<uint16_t>(d[6] | ((d[7] & 0x0F) << 8));
    i.width = static_cast<uint16_t>(d[2] | ((d[4] & 0xF0) << 4));
    i.height = static_cast<uint16_t>(d[5] | ((d[7] & 0xF0) << 4));
    i.hFrontPorch = static_cast<uint16_t>(d[8] | ((d[11] & 0xC0) << 2));
    i.hSync = static_cast<uint16_t>(d[9] | ((d[11] & 0x30) << 4));
    i.vFrontPorch = static_cast<uint16_t>((d[10] >> 4) | ((d[11] & 0x0C) << 2));
    i.vSync = static_cast<uint16_t>((d[10] & 0x0F) | ((d[11] & 0x03) << 4));
    i.hBackPorch = static_cast<uint16_t>(hBlank - i.hFrontPorch - i.hSync);
    i.vBackPorch = static_cast<uint16_t>(vBlank - i.vFrontPorch - i.vSync);
    i.hTotal = static_cast<uint16_t>(i.width + hBlank);
    i.vTotal = static_cast<uint16_t>(i.height + vBlank);
    i.hSyncPositive = (d[17] >> 1) & 1;
    i.vSyncPositive = (d[17] >> 2) & 1;
    i.pixelFreq = bytes::getLE16(d);
    const double total = static_cast<double>(i.hTotal) * i.vTotal;
    // No timing in the descriptor (zero totals) reads as refresh 0.
    i.frameRate = total == 0 ? 0
                             : saturateCast<uint16_t>(std::round(static_cast<double>(i.pixelFreq) *
                                                                 kDtdClockUnit / total * 100.0));

    const uint8_t input = data[kInputDefinition];
    const bool digital = (input & kDigitalInput) != 0;
    const uint8_t depth = (input >> 4) & 0x07;
    i.bitWidth = digital && depth == 3 ? 1 : (digital && depth == 4 ? 2 : 0);
    i.reserved0 = 0;
    i.timingStandard = (hBlank == 160 && vBlank <= 45) ? 1 : (hBlank < 201 ? 2 : 0);
    i.valid = 1;
    i.extensionCount = data[kExtensionCount];

    const uint8_t* ext = data + kEdidBlockSize;
    const bool cta = i.extensionCount >= 1 && ext[0] == kCtaTag;
    const uint32_t wholeRate = i.frameRate / 100;
    auto displayPort = [&] {
        i.inputType = 3;
        i.connector = 4;
        const uint64_t load = static_cast<uint64_t>(i.width) * i.height * wholeRate;
        i.dpVersion = load <= 170000000 ? 10 : (load <= 300000000 ? 12 : 14);
    };
    if (!digital) {
        i.inputType = 0;
        i.connector = 1;
    } else if (cta) {
        i.inputType = 2;
        i.connector = 3;
        if (i.width > 3839 && i.height > 2159) {
            i.hdmiVersion = wholeRate < 120 ? 1 : 2;
        }
    } else if (data[kManufacturer] == 0x00 && data[kManufacturer + 1] == 0x10) {
        displayPort();
    } else if (i.width < 2560 || wholeRate < 60) {
        i.inputType = 1;
        i.connector = 2;
    } else {
        displayPort();
    }

    if (cta) {
        constexpr size_t kLastByte = 254;
        constexpr size_t kLastVsdbStart = 250;
        constexpr uint8_t kTagVendor = 3;
        i.basicAudio = (ext[kCtaFlags] >> 6) & 1;
        i.ycbcr444 = (ext[kCtaFlags] >> 5) & 1;
        i.ycbcr422 = (ext[kCtaFlags] >> 4) & 1;
        const size_t end = kEdidBlockSize + ext[kCtaDtdOffset];
        size_t pos = kEdidBlockSize + kCtaFirstBlock;
        while (pos < end && pos < kEdidImageSize - 1) {
            const uint8_t head = data[pos];
            const size_t len = head & 0x1F;
            if (len == 0 || pos + len > kLastByte) {
                break;
            }
            if ((head >> 5) == kTagVendor && len >= 5 && pos <= kLastVsdbStart) {
                const uint8_t* oui = data + pos + 1;
                if (std::equal(std::begin(kHfOui), std::end(kHfOui), oui)) {
                    i.hdmiVersion = 2;
                } else if (std::equal(std::begin(kHdmiOui), std::end(kHdmiOui), oui)) {
                    i.inputType = 2;
                    i.connector = 3;
                    if (len > 5 && (data[pos + 6] & 0x80) != 0) {
                        i.hdmiVersion = 1;
                    }
                }
            }
            pos += len + 1;
        }
    }
    spdlog::info("ParseEDIDCompleteInfo - Input Type: {}, Connector: {}, HDMI Ver: {}, DP Ver: {}",
                 i.inputType, i.connector, i.hdmiVersion, i.dpVersion);
    return true;
}

bool GetCompleteInfoFromEDIDData(const uint8_t* data, tagSEDIDCompleteInfo* info) {
    if (data == nullptr || info == nullptr) {
        return false;
    }
    return ParseEDIDCompleteInfo(data, info);
}

bool GetCompleteInfoFromEDIDData(const uint8_t* data, size_t len, tagSEDIDCompleteInfo* info) {
    if (data == nullptr || info == nullptr) {
        return false;
    }
    std::array<uint8_t, kEdidImageSize> image{};
    std::copy(data, data + std::min(len, kEdidImageSize), image.begin());
    return ParseEDIDCompleteInfo(image.data(), info);
}
