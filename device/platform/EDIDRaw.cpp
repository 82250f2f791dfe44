#include "platform/EDIDRaw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDescriptor1 = 54;
constexpr int kNameOffset = 95;
constexpr int kNameRoom = 13;
constexpr int kExtensionCount = 126;
constexpr int kChecksum = 127;
constexpr uint8_t kDigitalSeparateSync = 0x18;
constexpr const char* kFixedName = "KP-47RW-J-T";

// Everything but the detailed timing, the name and the checksum.
constexpr uint8_t kTemplate[CEDIDRaw::kBlockSize] = {
    0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,  // header
    0x7B, 0xDE, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01,  // manufacturer, product, serial
    0x00, 0x1B, 0x01, 0x03, 0x81, 0x00, 0x00, 0x78,  // week/year, version 1.3, digital, size, gamma 2.2
    0x0A, 0xC0, 0x01, 0xAF, 0x50, 0x30, 0xB6, 0x23, 0x0D, 0x50, 0x54,  // features, chromaticity
    0x01, 0x00, 0x00,                                                  // 800 x 600 at 60 Hz only
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    // descriptor 1: placeholder timing
    0x64, 0x2A, 0x00, 0x98, 0x51, 0x00, 0x2A, 0x40, 0x30, 0x70, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E,
    // descriptor 2: serial-number text
    0x00, 0x00, 0x00, 0xFF, 0x00, '0', '0', '0', 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    // descriptor 3: monitor name (filled per resolution)
    0x00, 0x00, 0x00, 0xFC, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // descriptor 4: range limits 23-120 Hz, 30-153 kHz, 170 MHz
    0x00, 0x00, 0x00, 0xFD, 0x00, 0x17, 0x78, 0x1E, 0x99, 0x11, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x00, 0x80};

// VESA DMT timings of the common resolutions.
struct SDmt {
    uint16_t width, hBlank, hFront, hSync, height, vBlank, vFront, vSync, polarity;
};
constexpr SDmt kTimingData[] = {
    {800, 256, 40, 128, 600, 28, 1, 4, 3},    {1024, 320, 24, 136, 768, 38, 3, 6, 0},
    {1280, 520, 96, 112, 960, 40, 1, 3, 3},   {1280, 408, 48, 112, 1024, 42, 1, 3, 3},
    {1366, 426, 70, 143, 768, 30, 3, 3, 3},   {1400, 464, 88, 144, 1050, 39, 3, 4, 2},
    {1440, 464, 80, 152, 900, 34, 3, 6, 2},   {1600, 200, 24, 80, 900, 100, 1, 3, 3},
    {1680, 560, 104, 176, 1050, 39, 3, 6, 2}, {1920, 280, 88, 44, 1080, 45, 4, 5, 3},
    {1920, 160, 48, 32, 1200, 35, 3, 6, 1},   {2048, 202, 26, 80, 1152, 48, 1, 3, 3},
    {800, 160, 48, 32, 600, 36, 3, 4, 1},
};

float pixelClock(int width, int height, float refresh, const tagSBlankTiming& t) {
    return static_cast<float>(width + t.hBlank) * static_cast<float>(height + t.vBlank) * refresh;
}

bool blankingFor(int width, int height, float refresh, bool useDmt, bool normalBlanking, tagSBlankTiming& t) {
    int id = -1;
    CEDIDRaw::MatchTimingID(width, height, static_cast<int>(refresh), &id);
    if (useDmt && id >= 0) {
        const SDmt& d = kTimingData[id];
        t.hBlank = d.hBlank;
        t.vBlank = d.vBlank;
        return true;
    }
    CEDIDRaw::CalCVTtiming(width, height, refresh, false, !normalBlanking, false, &t);
    return false;
}

}  // namespace

CEDIDRaw::CEDIDRaw() {
    std::memset(m_edid, 0, sizeof(m_edid));
}

void CEDIDRaw::ChangeWH(int width, int height, float refresh, bool extension) {
    std::memset(m_edid, 0, sizeof(m_edid));
    Init1p3VersionEdidBaseBlock(width, height);
    if (extension) {
        m_edid[kExtensionCount] = 1;
    }
    CalculateFirstDetailTiming(width, height, refresh);
}

void CEDIDRaw::Init1p3VersionEdidBaseBlock(int width, int height) {
    std::memcpy(m_edid, kTemplate, sizeof(m_edid));
    char name[32] = {0};
    if (m_scType == kFixedNameType) {
        std::snprintf(name, sizeof(name), "%s", kFixedName);
    } else {
        std::snprintf(name, sizeof(name), "LED%5dX%d", width, height);
    }
    const int n = std::min(static_cast<int>(std::strlen(name)), kNameRoom);
    std::memcpy(m_edid + kNameOffset, name, static_cast<size_t>(n));
    if (n < kNameRoom) {
        m_edid[kNameOffset + n] = 0x0A;
        for (int i = n + 1; i < kNameRoom; ++i) {
            m_edid[kNameOffset + i] = 0x20;
        }
    }
}

float CEDIDRaw::CalculateFirstDetailTiming(int width, int height, float refresh) {
    return CalFirstDetailTimingByCvt(width, height, refresh);
}

float CEDIDRaw::CalFirstDetailTimingByCvt(int width, int height, float refresh) {
    tagSBlankTiming t;
    CalCVTtiming(width, height, refresh, false, true, false, &t);
    return StoreFirstDetailTiming(width, height, refresh, &t);
}

float CEDIDRaw::StoreFirstDetailTiming(int width, int height, float refresh, tagSBlankTiming* t) {
    const float clock = pixelClock(width, height, refresh, *t);
    const uint32_t hertz = static_cast<uint32_t>(clock);
    const uint32_t field = hertz / 10000;
    uint8_t* d = m_edid + kDescriptor1;
    d[0] = static_cast<uint8_t>(field);
    d[1] = static_cast<uint8_t>(field >> 8);
    d[2] = static_cast<uint8_t>(width);
    d[3] = static_cast<uint8_t>(t->hBlank);
    d[4] = static_cast<uint8_t>((((width >> 8) & 0x0F) << 4) | ((t->hBlank >> 8) & 0x0F));
    d[5] = static_cast<uint8_t>(height);
    d[6] = static_cast<uint8_t>(t->vBlank);
    d[7] = static_cast<uint8_t>((((height >> 8) & 0x0F) << 4) | ((t->vBlank >> 8) & 0x0F));
    d[8] = static_cast<uint8_t>(t->hFrontPorch);
    d[9] = static_cast<uint8_t>(t->hSync);
    d[10] = static_cast<uint8_t>(((t->vFrontPorch & 0x0F) << 4) | (t->vSync & 0x0F));
    d[11] = static_cast<uint8_t>((((t->hFrontPorch >> 8) & 0x03) << 6) | (((t->hSync >> 8) & 0x03) << 4) |
                                 (((t->vFrontPorch >> 4) & 0x03) << 2) | ((t->vSync >> 4) & 0x03));
    std::memset(d + 12, 0, 5);
    d[17] = static_cast<uint8_t>(kDigitalSeparateSync | (t->polarity << 1));
    CalSumCheck();
    return clock;
}

void CEDIDRaw::CalSumCheck() {
    unsigned sum = 0;
    for (int i = 0; i < kChecksum; ++i) {
        sum += m_edid[i];
    }
    m_edid[kChecksum] = static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF);
}

void CEDIDRaw::MatchTimingID(int width, int height, int refresh, int* id) {
    if (id == nullptr) {
        return;
    }
    if (width == 800 && height == 600) {
        if (refresh == 60) {
            *id = 0;
        } else if (refresh == 120) {
            *id = 12;
        }
        return;
    }
    if (refresh != 60 && refresh != 50) {
        return;
    }
    for (int i = 1; i <= 11; ++i) {
        if (kTimingData[i].width == width && kTimingData[i].height == height) {
            *id = i;
            return;
        }
    }
}

bool CEDIDRaw::IsReslutionOk(int width, int height, float refresh) {
    tagSBlankTiming t;
    blankingFor(width, height, refresh, true, false, t);
    return static_cast<double>(static_cast<int64_t>(pixelClock(width, height, refresh, t))) <= kMaxPixelClock;
}

float CEDIDRaw::CalReslutionPixelFreq(int width, int height, float refresh, bool normalBlanking) {
    tagSBlankTiming t;
    blankingFor(width, height, refresh, !normalBlanking, normalBlanking, t);
    return pixelClock(width, height, refresh, t);
}

void CEDIDRaw::CalCVTtiming(int width, int lines, float refresh, bool interlace, bool reducedBlanking,
                            bool margins, tagSBlankTiming* out) {
    if (out == nullptr) {
        return;
    }
    constexpr float kMinVPorchRb = 3, kRbMinVBlankUs = 460, kMinVsyncBp = 550, kMinVBp = 6;
    constexpr float kCellGran = 8, kMarginPercent = 1.8f;
    const float hPixelsRnd = std::floor((static_cast<float>(width) + 7) / kCellGran) * kCellGran;
    struct {
        float ratio;
        uint8_t sync;
    } aspects[] = {{4.0f / 3, 4}, {16.0f / 9, 5}, {16.0f / 10, 6}, {5.0f / 4, 7}, {15.0f / 9, 7}};
    uint8_t vSync = 10;
    for (const auto& a : aspects) {
        if (hPixelsRnd == std::floor(static_cast<float>(lines) * a.ratio / 8) * 8) {
            vSync = a.sync;
            break;
        }
    }
    const float hMargin = margins ? std::floor(hPixelsRnd * kMarginPercent / 100 / kCellGran) * kCellGran : 0;
    const float vMargin = margins ? std::floor(static_cast<float>(lines) * 0.018f) : 0;
    const float totalActive = hPixelsRnd + 2 * hMargin;
    const float vLines = interlace ? std::floor(static_cast<float>(lines) / 2) : static_cast<float>(lines);
    const float interlaceAdd = interlace ? 0.5f : 0;
    tagSBlankTiming t;
    if (!reducedBlanking) {
        const float period =
            (1 / refresh - kMinVsyncBp / 1000000.0f) / (vLines + 2 * vMargin + 3 + interlaceAdd) * 1000000.0f;
        float syncBp = std::floor(kMinVsyncBp / period) + 1;
        if (syncBp < vSync + 3) {
            syncBp = static_cast<float>(vSync + 3);
        }
        float duty = 30 - period * 300 / 1000;
        if (duty < 20) {
            duty = 20;
        }
        const float hBlank = std::floor(totalActive * duty / (100 - duty) / 16) * 16;
        t.hBlank = static_cast<uint16_t>(hBlank);
        t.vBlank = static_cast<uint16_t>(syncBp + 3);
        t.hSync = static_cast<uint16_t>(std::floor((totalActive + hBlank) * 0.08f / 8) * 8);
        t.polarity = 2;
    } else {
        const float period = (1000000.0f / refresh - kRbMinVBlankUs) / (vLines + 2 * vMargin);
        float vBlank = std::floor(kRbMinVBlankUs / period) + 1;
        if (vBlank < kMinVPorchRb + vSync + kMinVBp) {
            vBlank = kMinVPorchRb + vSync + kMinVBp;
        }
        t.hBlank = 160;
        t.vBlank = static_cast<uint16_t>(vBlank);
        t.hSync = 32;
        t.polarity = 1;
    }
    t.hFrontPorch = static_cast<uint16_t>(t.hBlank - t.hBlank / 2 - t.hSync);
    t.vFrontPorch = 3;
    t.vSync = vSync;
    *out = t;
}
