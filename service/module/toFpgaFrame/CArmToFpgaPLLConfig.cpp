#include "module/toFpgaFrame/CArmToFpgaPLLConfig.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "core/edid/VideoTiming.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/og/COutputGroupBasePara.h"
#include "module/og/outputPort/COutputGroupOutPort.h"
#include "module/og/vsync/COutputGroupVsync.h"
#include "module/subBoard/IO/output/CSDIOutputBoardSimulator.h"
#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"
#include "platform/ByteOrder.h"
#include "runtime/common/Saturate.h"

namespace {

const std::array<uint8_t, CArmToFpgaPLLConfig::kRegisterImageSize> kInputImage = {
    0xc0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x68, 0x02, 0xfc, 0xff, 0xff, 0xdf, 0xfe, 0x0b, 0x00, 0x00, 0x00,
    0x00, 0x02, 0x02, 0x04, 0x00, 0x00, 0xa0, 0x0f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa0, 0x0f, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x0c, 0x00, 0xfa, 0x00, 0x00, 0x00, 0xf5, 0x00,
    0x00, 0x50, 0x00, 0x0d, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
    0x7b, 0xf2, 0xb0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xa0, 0x00, 0x90, 0x70,
    0x02, 0x70, 0x04, 0x50, 0x30, 0x00, 0x44, 0x3b, 0x00, 0x00, 0x00, 0x1d, 0x3b, 0x00, 0x00, 0x01, 0x06,
    0x09, 0x3e, 0x18, 0x06, 0x09, 0x3e, 0x18, 0x06, 0x09, 0x3e, 0x19, 0x06, 0x09, 0x3e, 0x1a, 0x06, 0x09,
    0x3e, 0x19, 0x06, 0x09, 0x3e, 0x1b, 0x06, 0x09, 0x3e, 0x1c, 0x06, 0x09, 0x3e, 0x1a, 0x06, 0x09, 0x3e,
    0x1b, 0x06, 0x09, 0x3e, 0x1c, 0x00, 0x00, 0x40, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0b,
    0x0b, 0x0b, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00, 0x02, 0x02, 0xef, 0x00, 0x00, 0x66, 0x02,
    0x00, 0xff, 0x00, 0x00, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x00, 0x00, 0xb0, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1b, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0x43, 0x00, 0x00, 0x00, 0x00, 0x80,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x87,
    0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x26, 0x09,
    0x08, 0x1f, 0x01, 0x15, 0x2a, 0x08, 0x07, 0x1f, 0x01, 0x00, 0x00, 0x00, 0x00, 0x20, 0x4e, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x2b, 0x03, 0x01, 0x87, 0x03, 0x19, 0x19, 0x00, 0x74, 0x60, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x02, 0x03, 0x00, 0x0a, 0x06, 0x8d, 0x01, 0xe8, 0x14, 0x28, 0x09, 0x08, 0x1f, 0x01, 0x03,
    0x35, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0x02, 0x51, 0x02,
    0x00, 0x00, 0x1f, 0x1e, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2f, 0x00, 0x0d, 0x0d, 0x00, 0x03, 0x01,
    0x01, 0x01, 0x00, 0xc3, 0x02,
};

const std::array<uint8_t, CArmToFpgaPLLConfig::kRegisterImageSize> kDefaultImage = {
    0xc0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x68, 0x02, 0xdc, 0xee, 0xdd, 0xdf, 0xfe, 0x0b, 0x00, 0x00, 0x00,
    0x00, 0x02, 0x01, 0x01, 0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x39, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x11, 0x04, 0x0d, 0x00, 0x00, 0x00, 0x0c, 0xfa, 0x00, 0x00, 0x00, 0xf5, 0x00, 0x00,
    0x00, 0x05, 0x00, 0x0f, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x40, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xa0, 0x00, 0x80, 0x60,
    0x02, 0x60, 0x08, 0x40, 0x20, 0x00, 0x83, 0x61, 0x00, 0x00, 0x00, 0x0a, 0x60, 0x00, 0x00, 0x01, 0x06,
    0x09, 0x3e, 0x18, 0x06, 0x09, 0x3e, 0x18, 0x06, 0x09, 0x3e, 0x19, 0x06, 0x09, 0x3e, 0x1a, 0x06, 0x09,
    0x3e, 0x19, 0x06, 0x09, 0x3e, 0x1b, 0x06, 0x09, 0x3e, 0x1c, 0x06, 0x09, 0x3e, 0x1a, 0x06, 0x09, 0x3e,
    0x1b, 0x06, 0x09, 0x3e, 0x1c, 0x00, 0x00, 0x40, 0xff, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0b,
    0x0b, 0x0b, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xb0, 0x02, 0x02, 0x02, 0xfa, 0x01, 0x00, 0xcc, 0x04,
    0x00, 0xff, 0x00, 0x00, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x00, 0x00, 0xb0, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1b, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0x43, 0x00, 0x00, 0x00, 0x00, 0x80,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x87,
    0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13, 0x22, 0x0c,
    0x0b, 0x07, 0x3f, 0x16, 0x2a, 0x09, 0x08, 0x07, 0x3f, 0x00, 0x00, 0x00, 0x00, 0xbe, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x2b, 0x01, 0x01, 0x87, 0x03, 0x19, 0x19, 0x00, 0x63, 0x03, 0x00, 0x00, 0x04, 0x00,
    0x00, 0x00, 0x02, 0x03, 0x00, 0x11, 0x06, 0x0d, 0x00, 0xf8, 0x13, 0x24, 0x0c, 0x0b, 0x07, 0x3f, 0x03,
    0x35, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x01, 0x01, 0x49, 0x02,
    0x00, 0x00, 0x1f, 0x1e, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2f, 0x00, 0x0e, 0x0e, 0x00, 0x03, 0x01,
    0x01, 0x01, 0x00, 0xc3, 0x02,
};

// The HDBaseT card's own Si5345 differs from the default image in six output registers.
std::array<uint8_t, CArmToFpgaPLLConfig::kRegisterImageSize> vardunaOutImage() {
    auto image = kDefaultImage;
    image[116] = 0x19;
    image[120] = 0x1A;
    image[124] = 0x1A;
    image[128] = 0x1B;
    image[132] = 0x1B;
    image[136] = 0x1C;
    return image;
}

constexpr uint8_t kCmdPll = 0x6A;
constexpr size_t kCmd = fpgaRecord::kCmd;
constexpr size_t kSubCmd = kCmd + 2;
constexpr size_t kChip = kCmd + 3;
constexpr uint8_t kSubRefClock = 2;
constexpr uint8_t kSubImage = 3;
constexpr uint8_t kSubDividers = 5;
constexpr uint8_t kSubRegister = 6;
constexpr size_t kRefClockLen = 28;
constexpr size_t kImageLen = 542;
constexpr size_t kDividersLen = 206;
constexpr size_t kRegisterLen = 15;
constexpr size_t kLenA = kCmd + 6;
constexpr size_t kLenB = kCmd + 8;
constexpr uint16_t kDividerBlock = 196;
constexpr size_t kImageData = kCmd + 10;
constexpr size_t kEntries = kCmd + 14;
constexpr size_t kEntrySize = 16;
constexpr size_t kRefOn1 = kCmd + 13;
constexpr size_t kRefSource = kCmd + 14;
constexpr size_t kRefOn2 = kCmd + 15;
constexpr size_t kRefOn3 = kCmd + 23;
constexpr size_t kRefSlot = kCmd + 24;
constexpr size_t kRefVideoIdx = kCmd + 26;
constexpr size_t kRegPage = kCmd + 12;
constexpr size_t kRegAddr = kCmd + 13;
constexpr size_t kRegValue = kCmd + 14;

constexpr uint8_t kScreenTypeVideoPort = 0;
constexpr uint8_t kVsyncFollowInput = 0;
constexpr uint8_t kVsyncGenlock = 1;
constexpr uint8_t kVsyncInternal = 4;
constexpr uint8_t kMainBoardType = 240;
constexpr uint8_t kPreviewBoardType = 193;
constexpr uint8_t kRefFromMainBoard = 3;
constexpr uint8_t kRefFromPreview = 4;
constexpr uint8_t kRefInternal = 2;
constexpr uint8_t kRefExternal = 1;
constexpr uint8_t kHdbtBoardType = 168;
constexpr uint8_t kSdiBoardTypes[] = {166, 167};
constexpr uint64_t kInitialLineRate = 33750;
constexpr double kFeedbackClock = 270000000000.0;
constexpr uint64_t kFractionOne = 0x80000000ull;
constexpr uint64_t kSkipNumerator = 3052290;
constexpr uint32_t kRegisterPauseMs = 20;
constexpr uint64_t kMultiSynthNumerator = 13500000000ull;
constexpr uint32_t kHdbtMaxClock = 340000000;
constexpr uint16_t kSdiFirstSlot = 4106;
constexpr uint16_t kSdiChip0First = 4111;
constexpr uint16_t kSdiLastSlot = 4115;
constexpr uint32_t kSdiFractionalHz = 296703000;
constexpr uint32_t kSdiIntegerHz = 297000000;

tagSA2FCmdDeal pllRecord(uint8_t sub, size_t cmdLen, uint16_t slot, ESubBoardID type, SI5345ChipIdx chip) {
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdPll, kCmd + cmdLen);
    fpgaRecord::target(r, slot, type, 0);
    r.data[kSubCmd] = sub;
    r.data[kChip] = static_cast<uint8_t>(chip);
    return r;
}

tagSA2FCmdDeal backBoardRecord(uint8_t sub, size_t cmdLen, SI5345ChipIdx chip) {
    return pllRecord(sub, cmdLen, kBackBoardSlot, ESubBoardID_BackBoard, chip);
}

void putImage(tagSA2FCmdDeal& r, const uint8_t* image) {
    bytes::putLE16(r.data.data() + kLenA, CArmToFpgaPLLConfig::kRegisterImageSize);
    bytes::putLE16(r.data.data() + kLenB, CArmToFpgaPLLConfig::kRegisterImageSize);
    std::copy(image, image + CArmToFpgaPLLConfig::kRegisterImageSize, r.data.begin() + kImageData);
}

void putDividers(tagSA2FCmdDeal& r, const tagSA2FSetPLLConfig& data) {
    bytes::putLE16(r.data.data() + kLenA, kDividerBlock);
    bytes::putLE16(r.data.data() + kLenB, kDividerBlock);
    for (size_t k = 0; k < data.entries.size(); ++k) {
        uint8_t* e = r.data.data() + kEntries + kEntrySize * k;
        e[0] = data.entries[k].enabled;
        bytes::putLE64(e + 1, data.entries[k].numerator);
        bytes::putLE32(e + 9, data.entries[k].denominator);
    }
}

uint8_t screenType(const std::shared_ptr<COutputGroup>& og) {
    return og->getBasePara()->GetOGScreenType();
}

tagSOGVsyncInfo vsyncOf(const std::shared_ptr<COutputGroup>& og) {
    return og->getVsync()->GetVsyncInfo();
}

// The pixel clock of a board's EDID settings: the exact form for fractional rates on a clock that
// follows an input or genlock.
double boardPixelClock(CVideoOutputBoardSimulator* board, COutputPortSimulator* port0, uint8_t vsyncMode) {
    const tagSVibVideoEDID edid = board->getVideoEDID();
    spdlog::debug("CArmToFpgaPLLConfig edid refresh {}", edid.refresh100);
    const uint8_t edidType = CSubBoardSimulator::getVideoEdidType(port0->GetPortType(), 0);
    const auto portType = static_cast<uint8_t>(port0->GetPortType());
    double clock = 0;
    if (edid.refresh100 % 100 != 0 && (vsyncMode == kVsyncFollowInput || vsyncMode == kVsyncGenlock)) {
        tagSBlankTiming_lcd t;
        CalVideoTiming(portType, 0, edidType, &edid, &t);
        clock = t.pixelClock;
    } else {
        tagSBlankTiming t;
        CalVideoTiming(portType, 0, edidType, &edid, &t);
        clock = t.pixelClock;
    }
    spdlog::debug("CArmToFpgaPLLConfig pixel clock {}", clock);
    return clock;
}

// The HDBaseT output board at the slot with its video-port group; null (logged at `level`) when
// either is missing or the group is of another screen type.
CVideoOutputBoardSimulator* hdbtBoard(uint16_t slot, ESubBoardID boardType, bool availableOnly,
                                      spdlog::level::level_enum level, std::shared_ptr<COutputGroup>& og) {
    auto* board = fpgaBoards::one<CVideoOutputBoardSimulator*>(slot, boardType, availableOnly);
    if (board == nullptr) {
        spdlog::log(level, "HDBTBoard is nullptr, line:{} slot:{}, boardType:{}", __LINE__, slot,
                    static_cast<int>(boardType));
        return nullptr;
    }
    og = board->getOutputGroup();
    if (og == nullptr) {
        spdlog::log(level, "pOG is nullptr, line:{} slot:{}, boardType:{}", __LINE__, slot,
                    static_cast<int>(boardType));
        return nullptr;
    }
    if (screenType(og) != kScreenTypeVideoPort) {
        spdlog::debug("HDBaseT board of screen type {}, line:{} slot:{}, boardType:{}", screenType(og),
                      __LINE__, slot, static_cast<int>(boardType));
        return nullptr;
    }
    return board;
}

}  // namespace

CArmToFpgaPLLConfig::CArmToFpgaPLLConfig(EDeviceID id, std::string className)
    : IDifferenceTypeItem(id, std::move(className)) {
    for (SI5345ChipIdx i = 0; i <= 4; ++i) {
        m_chipStatus[i] = kStatusUnknown;
    }
}

const std::array<uint8_t, CArmToFpgaPLLConfig::kRegisterImageSize>& CArmToFpgaPLLConfig::registersInput() {
    return kInputImage;
}
const std::array<uint8_t, CArmToFpgaPLLConfig::kRegisterImageSize>& CArmToFpgaPLLConfig::registersDefault() {
    return kDefaultImage;
}
const std::array<uint8_t, CArmToFpgaPLLConfig::kRegisterImageSize>&
CArmToFpgaPLLConfig::registersVardunaOut() {
    static const auto image = vardunaOutImage();
    return image;
}

std::shared_ptr<COutputGroup> CArmToFpgaPLLConfig::servingGroup(
    const std::vector<CVideoOutputBoardSimulator*>& boards, SI5345ChipIdx chip, bool videoScreenOnly,
    bool inputReferenceOnly) {
    for (auto* board : boards) {
        auto og = board->getOutputGroup();
        if (og == nullptr || GetSI5345ChipIdx({board->getBoardKey()}).count(chip) == 0) {
            continue;
        }
        if (videoScreenOnly && screenType(og) != kScreenTypeVideoPort) {
            continue;
        }
        const uint8_t mode = vsyncOf(og).sourceType;
        if (inputReferenceOnly && mode != kVsyncFollowInput && mode != kVsyncGenlock) {
            continue;
        }
        return og;
    }
    return nullptr;
}

SI5345ChipStatus CArmToFpgaPLLConfig::GetSI5345ChipStatus(SI5345ChipIdx idx) const {
    auto it = m_chipStatus.find(idx);
    return it == m_chipStatus.end() ? kStatusUnknown : it->second;
}

void CArmToFpgaPLLConfig::SetSI5345ChipStatus(SI5345ChipIdx idx, SI5345ChipStatus status) {
    auto it = m_chipStatus.find(idx);
    if (it != m_chipStatus.end()) {
        it->second = status;
    }
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex(const std::vector<SBoard>& boards) {
    CBackBoardSimulator* back = fpgaBoards::backBoard();
    if (back == nullptr) {
        spdlog::warn("getFirstSubBoardSimulator<CBackBoardSimulator*> nullptr");
        return {};
    }
    if (back->getOdckChip() != 0) {
        return {};
    }
    for (auto* board : fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true)) {
        auto og = board->getOutputGroup();
        if (og != nullptr && screenType(og) == kScreenTypeVideoPort) {
            return setPLLConfig_ex_trellan_5338_01(boards);
        }
    }
    return {};
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex(
    const std::vector<std::shared_ptr<COutputGroup>>& groups) {
    CBackBoardSimulator* back = fpgaBoards::backBoard();
    if (back == nullptr) {
        spdlog::warn("getFirstSubBoardSimulator<CBackBoardSimulator*> nullptr");
        return {};
    }
    SFrameWrapperList out;
    for (const auto& og : groups) {
        if (og == nullptr || screenType(og) != kScreenTypeVideoPort) {
            continue;
        }
        const auto keys = og->getOutputPort()->getOutputBoardKeys();
        fpgaRecord::appendAll(out, back->getOdckChip() != 0 ? setPLLConfig_ex_trellan_5345_03(keys)
                                                            : setPLLConfig_ex_trellan_5338_01(keys));
    }
    return out;
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex_trellan_5345_02(const std::vector<SBoard>& boards) {
    const auto video = fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true);
    if (video.empty()) {
        return {};
    }
    SFrameWrapperList out;
    for (SI5345ChipIdx chip : GetSI5345ChipIdx(boards)) {
        // Each chip's source bytes are its own; a chip without a serving board names none.
        tagSA2FCmdDeal r = backBoardRecord(kSubRefClock, kRefClockLen, chip);
        r.data[kRefOn1] = 1;
        r.data[kRefOn2] = 1;
        r.data[kRefOn3] = 1;
        if (const auto og = servingGroup(video, chip, false, false)) {
            const tagSOGVsyncInfo v = vsyncOf(og);
            if (v.sourceType == kVsyncFollowInput) {
                r.data[kRefSource] = v.boardType == kMainBoardType      ? kRefFromMainBoard
                                     : v.boardType == kPreviewBoardType ? kRefFromPreview
                                                                        : 0;
                bytes::putLE16(r.data.data() + kRefSlot, v.slot);
                r.data[kRefVideoIdx] = v.portIdx;
            } else {
                r.data[kRefSource] = v.sourceType == kVsyncInternal ? kRefInternal : kRefExternal;
            }
        }
        fpgaRecord::append(out, r, "setPLLConfig_ex_trellan_5345_02");
    }
    return out;
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex_trellan_5345_03(const std::vector<SBoard>& boards) {
    if (fpgaBoards::backBoard() == nullptr) {
        return {};
    }
    const auto video = fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true);
    if (video.empty()) {
        return {};
    }
    SFrameWrapperList out;
    for (SI5345ChipIdx chip : GetSI5345ChipIdx(boards)) {
        const auto og = servingGroup(video, chip, true, false);
        const uint8_t mode = og != nullptr ? vsyncOf(og).sourceType : kVsyncInternal;
        const bool input = og != nullptr && (mode == kVsyncFollowInput || mode == kVsyncGenlock);
        tagSA2FCmdDeal r = backBoardRecord(kSubImage, kImageLen, chip);
        putImage(r, input ? kInputImage.data() : kDefaultImage.data());
        SetSI5345ChipStatus(chip, input ? kStatusInput : kStatusDefault);
        fpgaRecord::append(out, r, "setPLLConfig_ex_trellan_5345_03");
    }
    return out;
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex_trellan_5345_03(
    const std::shared_ptr<COutputGroup>& group, const std::vector<uint8_t>& registers) {
    if (group == nullptr || registers.size() != kRegisterImageSize) {
        return {};
    }
    constexpr uint16_t kChip0Slots[] = {4112, 4113, 4114};
    SI5345ChipIdx chip = 0;
    const auto keys = group->getOutputPort()->getOutputBoardKeys();
    const auto boards = keys.empty() ? std::vector<COutputBoardSimulator*>{}
                                     : fpgaBoards::byKeys<COutputBoardSimulator*>({keys.front()}, false);
    if (!boards.empty()) {
        const uint16_t s = boards.front()->GetSlotToFPGA();
        chip = std::find(std::begin(kChip0Slots), std::end(kChip0Slots), s) != std::end(kChip0Slots) ? 0 : 1;
    }
    SFrameWrapperList out;
    tagSA2FCmdDeal r = backBoardRecord(kSubImage, kImageLen, chip);
    putImage(r, registers.data());
    fpgaRecord::append(out, r, "setPLLConfig_ex_trellan_5345_03");
    return out;
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex_trellan_5345_03_default() {
    if (fpgaBoards::backBoard() == nullptr) {
        return {};
    }
    SFrameWrapperList out;
    for (SI5345ChipIdx chip : {0, 1}) {
        tagSA2FCmdDeal r = backBoardRecord(kSubImage, kImageLen, chip);
        putImage(r, kDefaultImage.data());
        SetSI5345ChipStatus(chip, kStatusDefault);
        spdlog::debug("setPLLConfig_ex_trellan_5345_03_default chip {} status {}", chip, kStatusDefault);
        fpgaRecord::append(out, r, "setPLLConfig_ex_trellan_5345_03_default");
    }
    return out;
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex_trellan_5345_05(const std::vector<SBoard>& boards) {
    if (fpgaBoards::backBoard() == nullptr) {
        return {};
    }
    std::vector<tagSSOutputClk5345> table(static_cast<size_t>(m_chipCount) * kSi5345OutputCount,
                                          tagSSOutputClk5345{0, 0.0, 1, 2});
    const tagSSInputClkInfo input{0, kInitialLineRate};
    std::array<tagSSOutputClkMultiSynth, kSi5345MultiSynthCount> multiSynths{};
    std::vector<SBoard> keys;
    std::vector<uint16_t> hdbtSlots;
    std::vector<uint16_t> sdiSlots;
    for (auto* board : fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true)) {
        auto og = board->getOutputGroup();
        if (og == nullptr || screenType(og) != kScreenTypeVideoPort) {
            continue;
        }
        keys.push_back(board->getBoardKey());
        auto* port0 = board->getPortSimulator<COutputPortSimulator*>(0);
        if (port0 == nullptr) {
            continue;
        }
        const double clock = boardPixelClock(board, port0, vsyncOf(og).sourceType);
        fillOutputClocksVersion1(table.data(), board->GetSlotToFPGA(), clock);
        const uint8_t type = static_cast<uint8_t>(board->GetBoardType());
        if (type == kHdbtBoardType) {
            hdbtSlots.push_back(board->GetSlot());
        }
        if (std::find(std::begin(kSdiBoardTypes), std::end(kSdiBoardTypes), type) !=
            std::end(kSdiBoardTypes)) {
            sdiSlots.push_back(board->GetSlot());
        }
    }
    spdlog::info("inputclk.hsync= {}", input.lineRate);
    SFrameWrapperList out;
    for (SI5345ChipIdx chip : GetSI5345ChipIdx(keys)) {
        if (chip < 0 || static_cast<uint32_t>(chip) >= m_chipCount) {
            continue;
        }
        GetSi5338Register_5345_trellan_temp(multiSynths.data(), table.data() + chip * kSi5345OutputCount,
                                            input, GetDifferenceType());
        tagSA2FSetPLLConfig data;
        for (size_t k = 0; k < multiSynths.size(); ++k) {
            data.entries[k] = {static_cast<uint8_t>(multiSynths[k].enabled), multiSynths[k].numerator,
                               multiSynths[k].denominator};
            spdlog::debug("setPLLConfig_ex_trellan_5345_05 numerator {} denominator {}",
                          multiSynths[k].numerator, multiSynths[k].denominator);
        }
        for (uint16_t slot : hdbtSlots) {
            NeedStandAlone_hdbt(slot, chip, data);
        }
        for (uint16_t slot : sdiSlots) {
            NeedStandAlone_3GSDI(slot, chip, data);
        }
        tagSA2FCmdDeal r = backBoardRecord(kSubDividers, kDividersLen, chip);
        putDividers(r, data);
        fpgaRecord::append(out, r, "setPLLConfig_ex_trellan_5345_05");
    }
    return out;
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex_trellan_5345_06(const std::vector<SBoard>& boards) {
    const auto video = fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true);
    if (video.empty()) {
        return {};
    }
    SFrameWrapperList out;
    for (SI5345ChipIdx chip : GetSI5345ChipIdx(boards)) {
        // Each chip's line rate is found for that chip alone.
        bool found = false;
        uint64_t lineRate = kInitialLineRate;
        const auto og = servingGroup(video, chip, true, true);
        if (og != nullptr && vsyncOf(og).sourceType == kVsyncGenlock) {
            CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
            if (helper != nullptr && helper->getBasicData() != nullptr) {
                const tagSGenlockInfo g = helper->getBasicData()->GetGenlockInfo();
                spdlog::debug("setPLLConfig_ex_trellan_5345_06 genlock lines {} rate {}", g.value,
                              g.frequency);
                lineRate = static_cast<uint64_t>(g.value) *
                           static_cast<uint64_t>(std::max(0.0f, std::trunc(g.frequency)));
                found = true;
            }
        }
        // \todo a group that follows an input takes that input's line rate (its video source's
        // total lines and frame rate) once the input signal record carries them.
        if (!found || lineRate == 0) {
            continue;
        }
        const double ratio = kFeedbackClock / static_cast<double>(lineRate);
        spdlog::debug("setPLLConfig_ex_trellan_5345_06 ratio {}", ratio);
        uint64_t numerator = 0;
        uint64_t denominator = 0;
        std::vector<std::pair<uint16_t, uint8_t>> writes;
        if (std::fabs(ratio - std::round(ratio)) < 1e-6) {
            numerator = static_cast<uint64_t>(ratio * static_cast<double>(kFractionOne));
            denominator = kFractionOne;
            writes = {{0x0B44, 0x2F}, {0x0521, 0x2B}};
        } else {
            writes = {{0x0B44, 0x0F}, {0x0521, 0x3B}};
            numerator = static_cast<uint64_t>(kFeedbackClock);
            denominator = lineRate;
            getFraction(0, numerator, denominator);
            normalizeFraction(numerator, denominator);
            spdlog::debug("setPLLConfig_ex_trellan_5345_06 numerator {} denominator {}", numerator,
                          denominator);
        }
        if (numerator != kSkipNumerator) {
            for (int i = 0; i < 7; ++i) {
                writes.emplace_back(static_cast<uint16_t>(0x0515 + i),
                                    static_cast<uint8_t>(numerator >> (8 * i)));
            }
            for (int i = 0; i < 4; ++i) {
                writes.emplace_back(static_cast<uint16_t>(0x051C + i),
                                    static_cast<uint8_t>(denominator >> (8 * i)));
            }
            writes.emplace_back(0x0520, 1);
            writes.emplace_back(0x001C, 1);
        }
        for (const auto& w : writes) {
            tagSA2FCmdDeal r = backBoardRecord(kSubRegister, kRegisterLen, chip);
            r.data[kRegPage] = static_cast<uint8_t>(w.first >> 8);
            r.data[kRegAddr] = static_cast<uint8_t>(w.first);
            r.data[kRegValue] = w.second;
            fpgaRecord::append(out, r, "operator()");
            fpgaRecord::appendAll(out,
                                  CArmToFpgaFrame::setDelayFrame_ex_Ms(CframeIntervalMs(kRegisterPauseMs)));
        }
    }
    return out;
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex_trellan_5345_03_hdbt(uint16_t slot,
                                                                            ESubBoardID boardType) {
    std::shared_ptr<COutputGroup> og;
    if (hdbtBoard(slot, boardType, true, spdlog::level::info, og) == nullptr) {
        return {};
    }
    tagSA2FCmdDeal r = pllRecord(kSubImage, kImageLen, slot, boardType, 0);
    fpgaRecord::group(r, true, fpgaRecord::groupIdx(og));
    putImage(r, registersVardunaOut().data());
    SetSI5345ChipStatus(0, kStatusDefault);
    SFrameWrapperList out;
    fpgaRecord::append(out, r, "setPLLConfig_ex_trellan_5345_03_hdbt");
    return out;
}

SFrameWrapperList CArmToFpgaPLLConfig::setPLLConfig_ex_trellan_5345_05_hdbt(uint16_t slot,
                                                                            ESubBoardID boardType) {
    std::shared_ptr<COutputGroup> og;
    CVideoOutputBoardSimulator* board = hdbtBoard(slot, boardType, false, spdlog::level::debug, og);
    if (board == nullptr) {
        return {};
    }
    if (fpgaBoards::backBoard() == nullptr) {
        spdlog::debug("bbs is not videoPort, line:{} slot:{}, boardType:{}", __LINE__, slot,
                      static_cast<int>(boardType));
        return {};
    }
    auto* port0 = board->getPortSimulator<COutputPortSimulator*>(0);
    if (port0 == nullptr) {
        spdlog::debug("no output port 0, line:{} slot:{}, boardType:{}", __LINE__, slot,
                      static_cast<int>(boardType));
        return {};
    }
    double x = boardPixelClock(board, port0, vsyncOf(og).sourceType);
    // The HDBaseT transmitter carries four pixels a clock above the TMDS limit.
    switch (board->getVideoEDID().flags & tagSVibVideoEDID::kColourDepthMask) {
        case 0:
            if (x > kHdbtMaxClock) {
                x /= 4;
            }
            break;
        case 1:
            x *= 1.25;
            if (x > kHdbtMaxClock) {
                x /= 4;
            }
            break;
        default:
            break;
    }
    tagSA2FSetPLLConfig data;
    for (auto& e : data.entries) {
        e = {1, kMultiSynthNumerator, saturateCast<uint32_t>(2 * x)};
    }
    tagSA2FCmdDeal r = pllRecord(kSubDividers, kDividersLen, slot, boardType, 0);
    fpgaRecord::group(r, true, fpgaRecord::groupIdx(og));
    putDividers(r, data);
    SFrameWrapperList out;
    fpgaRecord::append(out, r, "setPLLConfig_ex_trellan_5345_05_hdbt");
    return out;
}

bool CArmToFpgaPLLConfig::NeedStandAlone_3GSDI(uint16_t slot, SI5345ChipIdx chip, tagSA2FSetPLLConfig& data) {
    if (slot < kSdiFirstSlot || slot > kSdiLastSlot) {
        return false;
    }
    const SI5345ChipIdx owner = slot >= kSdiChip0First ? 0 : 1;
    if (owner != chip) {
        return false;
    }
    const size_t k = 4 - ((slot - kSdiFirstSlot) % 5);
    data.entries[k].enabled = 1;
    data.entries[k].denominator = kSdiFractionalHz;
    // An SDI board at a whole frame rate (or at timing 0) runs on the integer clock.
    if (auto* sdi = fpgaBoards::one<CSDIOutputBoardSimulator*>(slot, ESubBoardID_Any, true)) {
        if (sdi->getFrameRate100() % 100 == 0 || sdi->getCurrTimingId() == 0) {
            data.entries[k].denominator = kSdiIntegerHz;
        }
    }
    return true;
}
