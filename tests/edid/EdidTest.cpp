#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/edid/EdidBuilder.h"
#include "core/edid/VideoTiming.h"
#include "platform/CommandRunner.h"
#include "support/TempDeviceRoot.h"

namespace {

using Image = MyArray<uint8_t, kEdidImageSize>;

struct DecodeResult {
    int exitCode = -1;
    std::string output;
};

// edid-decode over an image written to a file of the test's own root.
DecodeResult decode(const Image& image, size_t len, bool check) {
    static int counter = 0;
    const std::string path = ::testing::TempDir() + "edid-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++) + ".bin";
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(len));
    }
    platform::RealCommandRunner runner;
    std::vector<std::string> argv = {"edid-decode"};
    if (check) {
        argv.push_back("-c");
    }
    argv.push_back(path);
    auto r = runner.run(argv);
    std::remove(path.c_str());
    EXPECT_TRUE(r.started);
    return {r.exitCode, r.output};
}

// The failure lines of a conformance check.
std::vector<std::string> failures(const std::string& text) {
    std::vector<std::string> out;
    const size_t at = text.find("\nFailures:\n");
    if (at == std::string::npos) {
        return out;
    }
    std::string line;
    for (size_t i = at + 11; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (!line.empty() && line.rfind("EDID conformity", 0) != 0) {
                out.push_back(line);
            }
            line.clear();
        } else {
            line += text[i];
        }
    }
    return out;
}

bool fixedByteFailure(const std::string& line) {
    for (const char* known :
         {"EDID:", "Block 1, CTA-861", "Some timings are out of range of the Monitor Ranges",
          "Maximum Clock:", "Horizontal Freq:", "HDMI VSDB Max TMDS rate is > 340", "Unknown VIC 255",
          "HDMI VIC Codes must have their CTA-861 VIC equivalents",
          "Native progressive timings are a mix of several resolutions"}) {
        if (line.find(known) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Refresh × 100 of the first descriptor as edid-decode shows it.
uint16_t shownRate(const std::string& text) {
    const size_t at = text.find("DTD 1:");
    if (at == std::string::npos) {
        return 0;
    }
    std::istringstream line(text.substr(at + 6, 40));
    std::string size;
    double hz = 0;
    line >> size >> hz;
    return static_cast<uint16_t>(std::lround(hz * 100));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

Image generate(uint32_t inputType, uint16_t w, uint16_t h, float refresh, uint32_t standard,
               uint8_t extension, uint8_t level, uint32_t bitWidth = EBitWidth_8,
               uint8_t colour = kInputColourFlags) {
    Image image{};
    EXPECT_TRUE(GenerateEDIDDirect(inputType, w, h, refresh, standard, bitWidth, colour, extension, level, 1,
                                   kServiceEdidProductCode, nullptr, &image));
    return image;
}

tagSVibVideoEDID settings(uint16_t w, uint16_t h, uint16_t refresh100, uint16_t flags) {
    tagSVibVideoEDID s;
    s.width = w;
    s.height = h;
    s.refresh100 = refresh100;
    s.flags = flags;
    return s;
}

const std::vector<std::string> kUnderscanFailure = {
    "Block 1, CTA-861 Extension Block:",
    "  Video Capability Data Block: IT video formats are always overscanned, but bit 7 of Byte 3 of the "
    "CTA-861 Extension header is set to underscanned."};

constexpr uint16_t kTableStandard = 2 << tagSVibVideoEDID::kStandardShift;
constexpr uint16_t kReducedStandard = 1 << tagSVibVideoEDID::kStandardShift;

}  // namespace

TEST(VideoTiming, TableTimingOf1080p60AndItsFallbacks) {
    tagSBlankTiming t;
    CalculateDetailTiming(1920, 1080, 60.0f, ECalTiming_Table, EBitWidth_8, &t);
    EXPECT_EQ(t.hBlank, 280);
    EXPECT_EQ(t.hFrontPorch, 88);
    EXPECT_EQ(t.hSync, 44);
    EXPECT_EQ(t.vBlank, 45);
    EXPECT_EQ(t.vFrontPorch, 4);
    EXPECT_EQ(t.vSync, 5);
    EXPECT_EQ(t.polarity, 3);
    EXPECT_EQ(t.pixelClock, 148500000u);

    // 59.94 truncates to 59, which no row has: CVT reduced blanking.
    tagSBlankTiming rb;
    CalculateDetailTiming(1920, 1080, 59.94006f, ECalTiming_Table, EBitWidth_8, &rb);
    tagSBlankTiming cvt;
    CalCVTtiming(1920, 1080, 59.94006f, 0, 1, 0, &cvt);
    EXPECT_EQ(rb.hBlank, 160);
    EXPECT_EQ(rb.hSync, 32);
    EXPECT_EQ(rb.polarity, 1);
    EXPECT_EQ(rb.vBlank, cvt.vBlank);
    EXPECT_EQ(rb.pixelClock, cvt.pixelClock);

    tagSBlankTiming_lcd lcd;
    CalculateDetailTiming(1920, 1080, 60.0, ECalTiming_Table, EBitWidth_8, &lcd);
    EXPECT_DOUBLE_EQ(lcd.pixelClock, 148500000.0);
}

TEST(VideoTiming, CvtReducedAndNormalBlanking) {
    tagSBlankTiming t;
    CalculateDetailTiming(1920, 1200, 60.0f, ECalTiming_CvtReduced, EBitWidth_8, &t);
    EXPECT_EQ(t.hBlank, 160);
    EXPECT_EQ(t.hSync, 32);
    EXPECT_EQ(t.hFrontPorch, 48);
    EXPECT_EQ(t.vSync, 6);
    EXPECT_EQ(t.vFrontPorch, 3);
    EXPECT_EQ(t.vBlank, 35);
    // 2080 x 1235 x 60, without the 0.25 MHz clock step of the VESA tables.
    EXPECT_EQ(t.pixelClock, 154128000u);

    // VESA's CVT 1920x1080 at 60 Hz: 2576 x 1120 total, 173 MHz at this clock step.
    CalculateDetailTiming(1920, 1080, 60.0f, ECalTiming_CvtNormal, EBitWidth_8, &t);
    EXPECT_EQ(t.hBlank, 656);
    EXPECT_EQ(t.hSync, 200);
    EXPECT_EQ(t.hFrontPorch, 128);
    EXPECT_EQ(t.vBlank, 40);
    EXPECT_EQ(t.vSync, 5);
    EXPECT_EQ(t.polarity, 2);
}

TEST(VideoTiming, InputTimingPortDivisionCustomAndStoredForms) {
    // HDMI 2.0 output ports carry four pixels a clock from 1280x1024 on.
    auto s = settings(1280, 1024, 6000, kTableStandard);
    tagSBlankTiming t;
    CalVideoTiming(videoPortType::kHdmi20Out, 0, 3, &s, &t);
    EXPECT_EQ(t.pixelClock, 1688u * 1066u * 60u / 4);
    EXPECT_EQ(t.width, 1280);
    s.height = 1023;
    CalVideoTiming(videoPortType::kHdmi20Out, 0, 3, &s, &t);
    tagSBlankTiming undivided;
    CalculateDetailTiming(1280, 1023, 60.0f, ECalTiming_Table, EBitWidth_8, &undivided);
    EXPECT_EQ(t.pixelClock, undivided.pixelClock);

    auto c =
        settings(1920, 1080, 6000, tagSVibVideoEDID::kSourceCustom << tagSVibVideoEDID::kSourceModeShift);
    c.setCustomBlanking(88, 44, 148, 4, 5, 36, 1, 1);
    CalVideoTiming(videoPortType::kHdmi20In, 0, 3, &c, &t);
    EXPECT_EQ(t.hBlank, 280);
    EXPECT_EQ(t.vBlank, 45);
    EXPECT_EQ(t.pixelClock, 148500000u);
    EXPECT_EQ(t.polarity, 3);

    // A stored EDID whose descriptor has no timing gives refresh 0 instead of a division fault.
    auto stored =
        settings(0, 0, 0, tagSVibVideoEDID::kSourceStoredEdid << tagSVibVideoEDID::kSourceModeShift);
    stored.body[54] = 0x02;
    stored.body[55] = 0x3A;
    CalVideoTiming(videoPortType::kHdmi20In, 0, 3, &stored, &t);
    EXPECT_EQ(t.refresh, 0.0f);
    EXPECT_EQ(t.pixelClock, 148500000u);
    tagSBlankTiming_lcd lcd;
    CalVideoTiming(videoPortType::kHdmi20In, 0, 3, &stored, &lcd);
    EXPECT_EQ(lcd.refresh, 0.0);

    CalVideoTiming(0, 0, 0, nullptr, &t);  // no settings: nothing happens
    EXPECT_FALSE(VideoProcessorProtocolToEDIDProtocol(35, 0, 0, 0, &s, nullptr));
}

TEST(VideoTiming, RequestRecordFromSettings) {
    struct Case {
        uint8_t portType;
        uint8_t edidType;
        uint16_t flags;
        uint32_t inputType;
        uint8_t level;
        uint8_t extension;
    };
    const Case cases[] = {
        {16, 2, 0, EInputType_Hdmi, 0, 1},     {42, 3, 0, EInputType_HdBaseT, 1, 1},
        {178, 4, 0, EInputType_HdBaseT, 2, 1}, {99, 6, tagSVibVideoEDID::kNoExtension, EInputType_Dp, 1, 0},
        {32, 0, 0, EInputType_Hdmi, 0, 0},
    };
    for (const Case& c : cases) {
        auto s = settings(1920, 1080, 5994, c.flags | 2);
        tagSEDIDProtocal r;
        ASSERT_TRUE(VideoProcessorProtocolToEDIDProtocol(35, c.portType, 0x13, c.edidType, &s, &r));
        EXPECT_EQ(r.inputType, c.inputType) << int(c.portType);
        EXPECT_EQ(r.hdmiLevel, c.level) << int(c.portType);
        EXPECT_EQ(r.extension, c.extension) << int(c.portType);
        EXPECT_EQ(r.refresh, 59.94006f);
        EXPECT_EQ(r.bitWidth, EBitWidth_12);
        EXPECT_EQ(r.portIdx, 3);
        EXPECT_EQ(r.colourFlags, 15);
    }
    auto s = settings(1920, 1080, 2997, 7 << tagSVibVideoEDID::kStandardShift);
    tagSEDIDProtocal r;
    r.standard = 0;
    VideoProcessorProtocolToEDIDProtocol(35, 16, 0, 2, &s, &r);
    EXPECT_EQ(r.refresh, 29.97003f);
    EXPECT_EQ(r.standard, 0u);  // selector 7 leaves it as it was
}

TEST(EdidBuilder, Hdmi14ImageOf1080p60) {
    Image image = generate(EInputType_Hdmi, 1920, 1080, 60.0f, ECalTiming_Table, 1, 0);
    EXPECT_EQ(image[54], 0x02);
    EXPECT_EQ(image[55], 0x3A);
    EXPECT_EQ(image[126], 1);
    EXPECT_EQ(std::string(image.begin() + 95, image.begin() + 103), "N-HDMI\n ");
    // Block 1: capability, video data, audio, then the 10-byte HDMI block and the fixed descriptor.
    const std::vector<uint8_t> vdb = {0x47, 0x90, 0x01, 0x02, 0x04, 0x12, 0x13, 0x1F};
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 135, image.begin() + 143), vdb);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 143, image.begin() + 147),
              (std::vector<uint8_t>{0x23, 0x09, 0x06, 0x01}));
    EXPECT_EQ(image[147], 0x6A);
    EXPECT_EQ(image[151], 0x10);  // physical address 1.0.0.0
    EXPECT_EQ(image[154], 30);    // 148.5 MHz in 5 MHz steps, rounded up
    EXPECT_EQ(image[130], 158 - 128);
    EXPECT_EQ(image[158], 0x28);
    EXPECT_EQ(image[159], 0x3C);

    auto out = decode(image, kEdidImageSize, false);
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_TRUE(contains(out.output, "1920x1080   60.000000 Hz")) << out.output;
    EXPECT_TRUE(contains(out.output, "VIC  16:  1920x1080   60.000000 Hz  16:9 ")) << out.output;
    EXPECT_TRUE(contains(out.output, "(native)")) << out.output;
    EXPECT_TRUE(contains(out.output, "Display Product Name: 'N-HDMI'")) << out.output;
    EXPECT_TRUE(contains(out.output, "Checksum: 0x")) << out.output;
    EXPECT_FALSE(contains(out.output, "(should be")) << out.output;
}

TEST(EdidBuilder, OversizedFormatsAnnounceThemselvesInTheExtension) {
    Image image = generate(EInputType_Hdmi, 5120, 2160, 60.0f, ECalTiming_Table, 1, 2);
    auto out = decode(image, kEdidImageSize, false);
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_TRUE(contains(out.output, "DTD 1:  3840x2160   60.000000 Hz")) << out.output;
    const std::vector<uint8_t> pref = {0xE2, 0x0D, 0x7E};
    EXPECT_NE(std::search(image.begin() + 132, image.end(), pref.begin(), pref.end()), image.end());
    // 743 MHz is above the 600 MHz of HDMI 2.0: the HDMI Forum block takes its long form.
    const std::vector<uint8_t> hf = {0x6A, 0xD8, 0x5D, 0xC4, 0x01, 0x78, 0xC8, 0x60, 0x00, 0x18, 0x78};
    EXPECT_NE(std::search(image.begin() + 132, image.end(), hf.begin(), hf.end()), image.end());
}

TEST(EdidBuilder, EveryImageOfATimingTableDecodesWithValidChecksums) {
    struct Case {
        uint32_t inputType;
        uint16_t w, h;
        float refresh;
        uint32_t standard;
        uint8_t ext;
        uint8_t level;
        uint32_t bitWidth;
    };
    const Case cases[] = {
        {EInputType_Hdmi, 1920, 1080, 60, ECalTiming_Table, 1, 0, EBitWidth_8},
        {EInputType_Hdmi, 1920, 1080, 59.94f, ECalTiming_Table, 1, 1, EBitWidth_10},
        {EInputType_Dvi, 1024, 768, 60, ECalTiming_Table, 0, 0, EBitWidth_8},
        {EInputType_Dp, 2560, 1600, 60, ECalTiming_CvtReduced, 1, 1, EBitWidth_12},
        {EInputType_HdBaseT, 1280, 720, 50, ECalTiming_CvtNormal, 1, 0, EBitWidth_8},
        {EInputType_Hdmi, 3840, 2160, 30, ECalTiming_Table, 1, 1, EBitWidth_8},
        {EInputType_Hdmi, 4096, 2160, 60, ECalTiming_Table, 1, 2, EBitWidth_12},
        {EInputType_Hdmi, 7680, 4320, 60, ECalTiming_Table, 1, 2, EBitWidth_12},
        {EInputType_Hdmi, 1366, 768, 60, ECalTiming_Table, 1, 0, EBitWidth_10},
    };
    for (const Case& c : cases) {
        Image image = generate(c.inputType, c.w, c.h, c.refresh, c.standard, c.ext, c.level, c.bitWidth);
        const size_t len = c.ext ? kEdidImageSize : kEdidBlockSize;
        EXPECT_TRUE(ValidateEDIDData(image.data(), len));
        auto out = decode(image, len, false);
        EXPECT_EQ(out.exitCode, 0) << c.w << "x" << c.h << out.output;
        EXPECT_FALSE(contains(out.output, "(should be")) << out.output;
        // What the parser reads back is what edid-decode shows.
        tagSEDIDCompleteInfo info;
        ASSERT_TRUE(ParseEDIDCompleteInfo(image.data(), &info));
        const uint16_t w = c.w > 4095 ? 3840 : c.w;
        const uint16_t h = c.h > 4095 ? 2160 : c.h;
        EXPECT_EQ(info.width, w);
        EXPECT_EQ(info.height, h);
        const std::string shown = std::to_string(w) + "x" + std::to_string(h);
        EXPECT_TRUE(contains(out.output, "DTD 1:  " + shown)) << out.output;
        EXPECT_EQ(info.frameRate, shownRate(out.output)) << out.output;
        // The conformance check: the only failure is the video capability block against the
        // underscan bit of byte 131, which the fixed bytes of the extension cause.
        auto checked = decode(image, len, true);
        // Beyond it, the checker reports only what other fixed bytes cause: the range limits
        // against the fixed 1920x1200 descriptor of HDMI 1.4 extensions, and on HDMI 2.x the
        // 600 MHz TMDS rate, the HDMI VICs and the fixed 4:2:0 block. Those stay as sent.
        auto found = failures(checked.output);
        if (!c.ext) {
            EXPECT_EQ(found, std::vector<std::string>{}) << checked.output;
            continue;
        }
        ASSERT_GE(found.size(), 2u) << checked.output;
        EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 2), kUnderscanFailure);
        for (size_t i = 2; i < found.size(); ++i) {
            EXPECT_TRUE(fixedByteFailure(found[i])) << found[i];
        }
    }
}

TEST(EdidBuilder, InputEdidsNamesAndStoredImages) {
    auto s = settings(1920, 1080, 6000, kTableStandard);
    Image image{};
    ASSERT_EQ(CalEDID(32, videoPortType::kHdmi20In, 2, 2, &s, &image, 1), 1);
    // Custom product type 1: the connector word alone.
    EXPECT_EQ(std::string(image.begin() + 95, image.begin() + 108), "HDMI\n        ");
    EXPECT_EQ(image[10], 35);
    EXPECT_EQ(image[131], 0xF1);
    ASSERT_EQ(CalEDID(16, videoPortType::kDviIn, 2, 2, &s, &image, 0), 1);
    EXPECT_EQ(std::string(image.begin() + 95, image.begin() + 102), "N-DVI\n ");

    // Two names built one after another do not leak into each other.
    std::array<uint8_t, tagSEDIDProtocal::kNameSize> a{}, b{};
    ProductNameBySenderType(0, EInputType_HdBaseT, 0, 0, a);
    ProductNameBySenderType(0, EInputType_Dp, 0, 0, b);
    EXPECT_EQ(std::string(a.begin(), a.end()), "N-HDBaseT\n   ");
    EXPECT_EQ(std::string(b.begin(), b.end()), "N-DP\n        ");

    // A stored EDID is presented exactly as stored.
    auto stored =
        settings(0, 0, 0, tagSVibVideoEDID::kSourceStoredEdid << tagSVibVideoEDID::kSourceModeShift);
    for (size_t i = 0; i < stored.body.size(); ++i) {
        stored.body[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_EQ(CalEDID(32, videoPortType::kHdmi20In, 0, 3, &stored, &image, 0), 1);
    EXPECT_EQ(image, stored.body);
    EXPECT_EQ(CalEDID(32, 32, 0, 3, nullptr, &image, 0), 0);
    EXPECT_FALSE(GenerateEDIDDirect(2, 1920, 1080, 60, 3, 0, 15, 1, 0, 0, 35, nullptr, nullptr));
}

TEST(EdidBuilder, ValidationAndParserRefusals) {
    Image image = generate(EInputType_Hdmi, 1920, 1080, 60.0f, ECalTiming_Table, 1, 0);
    EXPECT_TRUE(ValidateEDIDData(image.data(), 256));
    EXPECT_FALSE(ValidateEDIDData(image.data(), 127));
    // An unknown extension tag is only warned about when its checksum holds.
    Image other = image;
    other[128] = 0x03;
    other[255] = static_cast<uint8_t>(other[255] - 1);
    EXPECT_TRUE(ValidateEDIDData(other.data(), 256));
    other[255] = static_cast<uint8_t>(other[255] + 5);
    EXPECT_FALSE(ValidateEDIDData(other.data(), 256));
    EXPECT_TRUE(ValidateEDIDData(other.data(), 128));  // the extension is not looked at
    other = image;
    other[127] = static_cast<uint8_t>(other[127] + 1);
    EXPECT_FALSE(ValidateEDIDData(other.data(), 256));

    tagSEDIDCompleteInfo info;
    other = image;
    other[0] = 0x01;
    EXPECT_FALSE(ParseEDIDCompleteInfo(other.data(), &info));
    EXPECT_FALSE(GetCompleteInfoFromEDIDData(nullptr, &info));

    ASSERT_TRUE(ParseEDIDCompleteInfo(image.data(), &info));
    EXPECT_EQ(info.frameRate, 6000);
    EXPECT_EQ(info.pixelFreq, 14850u);
    EXPECT_EQ(info.hTotal, 2200);
    EXPECT_EQ(info.vTotal, 1125);
    EXPECT_EQ(info.hBackPorch, 148);
    EXPECT_EQ(info.vBackPorch, 36);
    EXPECT_EQ(info.hSyncPositive, 1);
    EXPECT_EQ(info.vSyncPositive, 1);
    EXPECT_EQ(info.timingStandard, 0);
    EXPECT_EQ(info.inputType, 2);
    EXPECT_EQ(info.connector, 3);
    EXPECT_EQ(info.basicAudio, 1);
    EXPECT_EQ(info.ycbcr444, 1);
    EXPECT_EQ(info.extensionCount, 1);

    // A short EDID is read as far as it arrived, zeros after it.
    std::vector<uint8_t> shortCopy(image.begin(), image.begin() + 128);
    ASSERT_TRUE(GetCompleteInfoFromEDIDData(shortCopy.data(), shortCopy.size(), &info));
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.inputType, 1) << "the extension count says 1 but no CTA block arrived: a DVI display";
    EXPECT_EQ(info.basicAudio, 0) << "nothing kept from the image read before";
    EXPECT_FALSE(GetCompleteInfoFromEDIDData(shortCopy.data(), 6, &info)) << "no whole header";

    // One block, no CTA extension: a 1080p digital display reads as DVI; a zero descriptor as 0 Hz.
    Image base{};
    std::copy(image.begin(), image.begin() + 128, base.begin());
    base[126] = 0;
    ASSERT_TRUE(ParseEDIDCompleteInfo(base.data(), &info));
    EXPECT_EQ(info.inputType, 1);
    EXPECT_EQ(info.connector, 2);
    std::fill(base.begin() + 54, base.begin() + 72, 0);
    ASSERT_TRUE(ParseEDIDCompleteInfo(base.data(), &info));
    EXPECT_EQ(info.frameRate, 0);
}
