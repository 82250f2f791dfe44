// The video side of the boards: which input ports feed a picture, the EDIDs the inputs present,
// and the timing and HDMI-transmitter settings of the video output boards.
#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <set>

#include <spdlog/spdlog.h>

#include "core/edid/EdidBuilder.h"
#include "core/message/CMessageCenter.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "module/og/COutputGroup.h"
#include "module/og/COutputGroupLayer.h"
#include "module/og/color/COutputGroupColor.h"
#include "module/og/outputPort/COutputGroupOutPort.h"
#include "module/og/osd/COutputGroupOsdVideo.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "module/subBoard/IO/output/CSDIOutputBoardSimulator.h"
#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"
#include "module/toFpgaFrame/VideoIdentificationCode.h"
#include "platform/ByteOrder.h"

namespace {

using fpgaRecord::kChipIdx;

// Input-video frame.
constexpr uint8_t kCmdInputVideo = 0x32;
constexpr size_t kInputVideoPortCount = 20;
constexpr size_t kInputVideoEntries = 22;
constexpr size_t kInputVideoEntrySize = 4;

// EDID frame.
constexpr uint8_t kCmdInputEdid = 0x69;
constexpr size_t kEdidFrameLen = 280;
constexpr uint8_t kEdidIntervalMs = 10;
constexpr size_t kEdidPortIdx = 18;
constexpr size_t kEdidLength = 22;
constexpr size_t kEdidData = 24;
constexpr uint32_t kEdidDelayMs = 10;
// Boards whose EDID frame names the number of their chips, and the one that names two.
constexpr uint8_t kChipCountBoards[] = {35, 36, 37, 38, 50, 54};
constexpr uint8_t kTwoChipBoard = 18;

// Output video timing frame.
constexpr uint8_t kCmdOutputTiming = 0x68;
constexpr size_t kTimingLen = 66;
constexpr size_t kTimingMark = 18;
constexpr uint8_t kTimingMarkValue = 0xFF;
constexpr size_t kTimingOn = 20;
constexpr size_t kTimingVic = 21;
constexpr size_t kTimingHundredths = 22;
constexpr size_t kTimingWholeHz = 23;
constexpr size_t kTimingClock = 24;
constexpr size_t kTimingHActive = 26;
constexpr size_t kTimingHBlank = 28;
constexpr size_t kTimingVActive = 30;
constexpr size_t kTimingVBlank = 32;
constexpr size_t kTimingHFront = 34;
constexpr size_t kTimingHSync = 36;
constexpr size_t kTimingVFront = 38;
constexpr size_t kTimingVSync = 40;
constexpr uint32_t kClockUnitHz = 10000;

// IT6615 HDMI transmitter frame.
constexpr uint8_t kCmdIt6615 = 0x2F;
constexpr size_t kIt6615Len = 105;
constexpr size_t kItMode = 25;
constexpr size_t kItColourSpace = 29;
constexpr size_t kItColourDepth = 30;
constexpr size_t kItColourStandard = 31;
constexpr size_t kItFlagA = 33;
constexpr size_t kItFlagB = 36;
constexpr uint32_t kLargePicture = 0x140000;
constexpr uint32_t kPicture4096x2048 = 0x800000;
constexpr uint32_t kPicture1920x1080 = 0x1FA400;

std::string toHexString(const MyArray<uint8_t, kEdidImageSize>& bytes) {
    std::string out;
    out.reserve(bytes.size() * 5);
    char buf[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "0x%02x" : " 0x%02x", bytes[i]);
        out += buf;
    }
    return out;
}

// The input boards a slot and type select: 0xFFFF with type 0 every one, 0xFFFF with a type every
// one of that type, else the board at that slot of that type.
std::vector<CInputBoardSimulator*> inputBoardsAt(uint16_t slot, ESubBoardID type) {
    std::vector<CInputBoardSimulator*> out;
    for (CInputBoardSimulator* b : fpgaBoards::all<CInputBoardSimulator*>(true)) {
        const bool slotOk = slot == kAnySlot || b->GetSlot() == slot;
        const bool typeOk = (slot == kAnySlot && type == ESubBoardID_None) || b->GetBoardType() == type;
        if (slotOk && typeOk) {
            out.push_back(b);
        }
    }
    return out;
}

uint8_t edidChipIdx(CInputBoardSimulator* board, CInputPortSimulator* port) {
    const uint8_t type = static_cast<uint8_t>(board->GetBoardType());
    for (uint8_t b : kChipCountBoards) {
        if (b == type) {
            return static_cast<uint8_t>(board->GetPortWithChipIdx().size());
        }
    }
    return type == kTwoChipBoard ? 2 : port->GetChipIdx().getValue();
}

uint8_t customProductType() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper == nullptr || helper->getSecurityData() == nullptr) {
        return 0;
    }
    return helper->getSecurityData()->GetCustomProductType().enable;
}

// One input-video frame per chip of the board, each with the entries of all its ports.
void appendInputVideo(SFrameWrapperList& out, CInputBoardSimulator* board, const std::vector<uint8_t>& flags,
                      const std::string& tag) {
    const size_t n = flags.size();
    tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdInputVideo, kInputVideoEntries + kInputVideoEntrySize * n);
    fpgaRecord::group(r, true, 0);
    r.data[kInputVideoPortCount] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) {
        r.data[kInputVideoEntries + kInputVideoEntrySize * i] = flags[i];
    }
    for (const auto& chip : board->GetPortWithChipIdx()) {
        fpgaRecord::target(r, board->GetSlot(), board->GetBoardType(), chip.first.getValue());
        fpgaRecord::append(out, r, tag);
    }
}

// After the board's own frame (head chip 0): the same frame to each FPGA chip, ascending, then
// to the video-interface ARM chip.
void appendChipFanOut(SFrameWrapperList& out, tagSA2FCmdDeal& r, CVideoOutputBoardSimulator* board,
                      const std::string& tag) {
    fpgaRecord::append(out, r, tag);
    const auto chips = board->GetPortWithChipIdx();
    for (const auto& chip : chips) {
        r.data[kChipIdx] = chip.first.getValue();
        fpgaRecord::append(out, r, tag);
    }
    if (tag == "setOutputVideoTiming_ex") {
        spdlog::debug("CArmToFpgaFrame::setOutputVideoTiming_ex armChipIdx {}", chips.size() + 1);
    }
    if (auto arm = board->getCtrlVideoInterfacArmChip()) {
        r.data[kChipIdx] = *arm;
        fpgaRecord::append(out, r, tag);
    }
}

// Output HDR frame.
constexpr uint8_t kCmdHdr = 0x30;
constexpr size_t kHdrLen = 104;
constexpr size_t kHdrOn = 40;
constexpr size_t kHdrEotf = 41;
constexpr size_t kHdrPrimaries = 42;
constexpr size_t kHdrSeventh = 51;
constexpr size_t kHdrMetadata = 52;
constexpr size_t kSourceEotf = 35;
constexpr size_t kSourcePrimaries = 1;
constexpr size_t kSourceSeventh = 7;
constexpr size_t kSourceMetadata = 9;
constexpr size_t kSourceMetadataLen = 24;
constexpr uint8_t kFixedPrimaries[2] = {0x17, 0x02};
constexpr uint8_t kFixedSeventh = 2;
constexpr uint8_t kFixedMetadata[16] = {0x00, 0x00, 0x00, 0x3D, 0x9F, 0x24, 0xDA, 0x8A,
                                        0xB3, 0x1A, 0xEB, 0x09, 0x09, 0x3D, 0x47, 0x40};

// Error-code reset frame.
constexpr uint8_t kCmdResetErr = 0x3C;
constexpr size_t kResetErrLen = 25;

// Bytes 18-45 of the output timing from the board's EDID settings.
void fillEdidTiming(tagSA2FCmdDeal& r, CVideoOutputBoardSimulator* board, COutputPortSimulator* port0) {
    const tagSVibVideoEDID edid = board->getVideoEDID();
    spdlog::info("setOutputVideoTiming_ex edidFreq {}, d16:{}", edid.refresh100, edid.flags);
    const uint8_t edidType = CSubBoardSimulator::getVideoEdidType(port0->GetPortType(), 0);
    tagSBlankTiming t;
    CalVideoTiming(static_cast<uint8_t>(port0->GetPortType()), 0, edidType, &edid, &t);
    const int vic = GetVICFromVideoTiming(t.width, t.height, static_cast<float>(edid.refresh100 / 100.0));
    uint8_t* d = r.data.data();
    d[kTimingMark] = kTimingMarkValue;
    d[kTimingOn] = 1;
    d[kTimingVic] = static_cast<uint8_t>(vic);
    d[kTimingHundredths] = static_cast<uint8_t>(edid.refresh100 % 100);
    d[kTimingWholeHz] = static_cast<uint8_t>(edid.refresh100 / 100);
    bytes::putLE16(d + kTimingClock, static_cast<uint16_t>(t.pixelClock / kClockUnitHz));
    bytes::putLE16(d + kTimingHActive, t.width);
    bytes::putLE16(d + kTimingHBlank, t.hBlank);
    bytes::putLE16(d + kTimingVActive, t.height);
    bytes::putLE16(d + kTimingVBlank, t.vBlank);
    bytes::putLE16(d + kTimingHFront, t.hFrontPorch);
    bytes::putLE16(d + kTimingHSync, t.hSync);
    bytes::putLE16(d + kTimingVFront, t.vFrontPorch);
    bytes::putLE16(d + kTimingVSync, t.vSync);
}

bool largePictureMode(uint32_t area, uint16_t w) {
    const uint16_t depth = w & tagSVibVideoEDID::kColourDepthMask;
    if (area < kLargePicture || depth == 0) {
        return false;
    }
    return !((area == kPicture4096x2048 || area == kPicture1920x1080) && depth == 1);
}

}  // namespace

SFrameWrapperList CArmToFpgaFrame::setInputVideo_ex(const std::vector<SBoard>& boards) {
    const auto start = std::chrono::steady_clock::now();
    const auto listed = fpgaBoards::byKeys<CInputBoardSimulator*>(boards, true);
    std::vector<CInputBoardSimulator*> selected;
    auto select = [&](CInputBoardSimulator* b) {
        if (b != nullptr && std::find(selected.begin(), selected.end(), b) == selected.end()) {
            selected.push_back(b);
        }
    };
    ISubBoardDirectory* device = subBoardDirectory::get();
    if (COutputGroupManger* manager = device != nullptr ? device->outputGroups() : nullptr) {
        for (const auto& og : manager->getVectorOutputGroup()) {
            if (og == nullptr) {
                continue;
            }
            for (const tagSOsdVideoInfo& w : og->getOsdVideo()->getEnableOsdVideoInfos()) {
                select(fpgaBoards::one<CInputBoardSimulator*>(w.slot, static_cast<ESubBoardID>(w.boardType),
                                                              true));
            }
            for (const SBoard& key : og->getLayer()->getInputBoardKeysInLayerInfo()) {
                for (CInputBoardSimulator* b : listed) {
                    if (b->getBoardKey() == key) {
                        select(b);
                    }
                }
            }
        }
    }
    SFrameWrapperList out;
    for (CInputBoardSimulator* board : selected) {
        const auto ports = board->getPortSimulators<CInputPortSimulator*>();
        std::vector<uint8_t> flags(static_cast<uint8_t>(ports.size()), 0);
        for (size_t i = 0; i < flags.size(); ++i) {
            auto* port = board->getPortSimulator<CInputPortSimulator*>(static_cast<uint8_t>(i));
            flags[i] = port != nullptr && port->getProtEnable() && port->getPortValid() ? 1 : 0;
        }
        appendInputVideo(out, board, flags, "setInputVideo_ex");
    }
    spdlog::info(
        "CArmToFpgaFrame::setInputVideo_ex cost ms {} ",
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setInputVideoEDID_ex(uint16_t slot, ESubBoardID type, uint8_t videoIdx) {
    spdlog::info("{} slot:{}, boardType:{}, videoIdx:{}", "setInputVideoEDID_ex", slot,
                 static_cast<int>(type), videoIdx);
    if (type == ESubBoardID_None && slot != kAnySlot) {
        return {};
    }
    SFrameWrapperList out;
    for (CInputBoardSimulator* board : inputBoardsAt(slot, type)) {
        const size_t portCount = board->getPortSimulators<CInputPortSimulator*>().size();
        if (videoIdx >= portCount) {
            continue;
        }
        auto* port = board->getPortSimulator<CInputPortSimulator*>(videoIdx);
        CVideoSource* source = port != nullptr ? port->getVideoSource() : nullptr;
        if (source == nullptr) {
            // No port, or a port that carries no picture: no EDID to present.
            spdlog::info("{} slot:{}, boardType:{}, videoIdx:{}", "setInputVideoEDID_ex", slot,
                         static_cast<int>(type), videoIdx);
            continue;
        }
        const tagSVibVideoEDID settings = source->getVideoEDID();
        const auto portType = static_cast<uint8_t>(port->GetPortType());
        const uint8_t edidType = CSubBoardSimulator::getVideoEdidType(port->GetPortType(), 0);
        const uint8_t chip = edidChipIdx(board, port);
        MyArray<uint8_t, kEdidImageSize> image{};
        CalEDID(static_cast<uint8_t>(board->GetBoardType()), portType, port->GetPortIdxToBoard(), edidType,
                &settings, &image, customProductType());
        spdlog::info("{} chipIdx:{}, videoIdx:{}, freq:{}, width:{}, height:{} edid data{}",
                     "setInputVideoEDID_ex", chip, port->GetPortIdxToBoard(), settings.refresh100,
                     settings.width, settings.height, toHexString(image));
        tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdInputEdid, kEdidFrameLen, kEdidIntervalMs);
        fpgaRecord::target(r, board->GetSlot(), board->GetBoardType(), chip);
        r.data[kEdidPortIdx] = port->GetPortIdxToBoard();
        bytes::putLE16(r.data.data() + kEdidLength, static_cast<uint16_t>(kEdidImageSize));
        std::copy(image.begin(), image.end(), r.data.begin() + kEdidData);
        fpgaRecord::append(out, r, "setInputVideoEDID_ex");
        auto msg = std::make_shared<Msg::CSetEdidMsg>();
        msg->slot = board->GetSlot();
        msg->boardType = static_cast<uint8_t>(board->GetBoardType());
        msg->portIdx = port->GetPortIdxToBoard();
        CMessageCenter::instance().publish(msg);
    }
    fpgaRecord::appendAll(out, setDelayFrame_ex_Ms(CframeIntervalMs(kEdidDelayMs)));
    return out;
}

void CArmToFpgaFrame::setInputVideoEDID(uint16_t slot, ESubBoardID type, uint8_t videoIdx) {
    sendNormalComposistSerialFrames(setInputVideoEDID_ex(slot, type, videoIdx));
}

SFrameWrapperList CArmToFpgaFrame::setOutputVideoTiming_ex(const std::vector<SBoard>& boards) {
    SFrameWrapperList out;
    for (CVideoOutputBoardSimulator* board : fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true)) {
        auto* port0 = board->getPortSimulator<COutputPortSimulator*>(0);
        if (port0 == nullptr) {
            continue;
        }
        // \todo the first group of the board synchronises its LCD input and output frequency
        // (COutputGroup::SyncInOut) here once the vsync feature provides it.
        tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdOutputTiming, kTimingLen);
        if (auto* sdi = dynamic_cast<CSDIOutputBoardSimulator*>(board)) {
            sdi->portConfigTo68FrameParam(r.data.data());
            r.data[kTimingVic] = 0;
        } else {
            fillEdidTiming(r, board, port0);
        }
        fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), 0);
        appendChipFanOut(out, r, board, "setOutputVideoTiming_ex");
    }
    log("setOutputVideoTiming_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setIT6615IOParam_ex(const std::vector<SBoard>& boards) {
    SFrameWrapperList out;
    for (CVideoOutputBoardSimulator* board : fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(boards, true)) {
        const auto og = board->getOutputGroup();
        if (og == nullptr) {
            continue;
        }
        const tagSVibVideoEDID edid = board->getVideoEDID();
        const uint16_t w = edid.flags;
        spdlog::info("setIT6615IOParam_ex edidFreq {}, d16:{}", edid.refresh100, w);
        const uint8_t type = static_cast<uint8_t>(board->GetBoardType());
        const uint8_t space = static_cast<uint8_t>((w >> tagSVibVideoEDID::kColourSpaceShift) & 0x03);
        const uint8_t depth = static_cast<uint8_t>(w & tagSVibVideoEDID::kColourDepthMask);
        tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdIt6615, kIt6615Len);
        uint8_t* d = r.data.data();
        d[kItMode] = type == 168 ? space : 0;
        d[kItColourSpace] = space;
        d[kItColourDepth] = depth;
        switch (type) {
            case 160:
            case 167:
                d[kItMode] = 0;
                d[kItFlagA] = 0;
                d[kItFlagB] = 0;
                break;
            case 164:
            case 165:
            case 166:
            case 169:
                d[kItMode] = depth != 0 ? 2 : 0;
                d[kItFlagA] = 0;
                d[kItFlagB] = type == 166 ? 0 : 1;
                break;
            case 168:
                d[kItFlagA] = 0;
                d[kItFlagB] = 1;
                break;
            case 177:
            case 178: {
                const uint32_t area = static_cast<uint32_t>(edid.width) * edid.height;
                if (area >= kLargePicture) {
                    d[kItMode] = largePictureMode(area, w) ? 2 : 0;
                    d[kItFlagA] = 1;
                    d[kItFlagB] = 1;
                } else {
                    d[kItFlagA] = 0;
                    d[kItFlagB] = 0;
                }
                break;
            }
            default:
                break;
        }
        if (auto* sdi = dynamic_cast<CSDIOutputBoardSimulator*>(board)) {
            spdlog::info("CArmToFpgaFrame::setIT6615IOParam_ex slot:{}, boardType:{}", board->GetSlot(),
                         static_cast<int>(board->GetBoardType()));
            const uint64_t v = sdi->getSDIPortConfig()[1];
            d[kItColourSpace] =
                static_cast<uint8_t>((v >> CSDIOutputBoardSimulator::kColourSpaceShift) & 0x03);
            d[kItColourDepth] =
                static_cast<uint8_t>((v >> CSDIOutputBoardSimulator::kColourDepthShift) & 0x03);
            d[kItColourStandard] = static_cast<uint8_t>(v >> CSDIOutputBoardSimulator::kStandardShift);
            spdlog::info(
                "CArmToFpgaFrame::setIT6615IOParam_ex line:{}, outputColorSpace:{}, outputColorDepth:{}, "
                "outputColorStandard:{}",
                __LINE__, d[kItColourSpace], d[kItColourDepth], d[kItColourStandard]);
        }
        fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), 0);
        fpgaRecord::group(r, og);
        appendChipFanOut(out, r, board, "setIT6615IOParam_ex");
    }
    return out;
}

namespace {

// Byte 41 of a fixed-value HDR frame: the transmitter mode of the board's picture.
uint8_t fixedHdrMode(CVideoOutputBoardSimulator* board) {
    const tagSVibVideoEDID edid = board->getVideoEDID();
    const uint16_t depth = edid.flags & tagSVibVideoEDID::kColourDepthMask;
    switch (static_cast<uint8_t>(board->GetBoardType())) {
        case 177:
        case 178:
            return largePictureMode(static_cast<uint32_t>(edid.width) * edid.height, edid.flags) ? 2 : 0;
        case 164:
        case 165:
        case 166:
            return depth != 0 ? 2 : 0;
        default:
            return 0;
    }
}

}  // namespace

SFrameWrapperList CArmToFpgaFrame::setOutputVideoHDR_ex(const std::vector<SBoard>& boards) {
    constexpr uint8_t kHdbtOutType = 168;
    SFrameWrapperList out;
    for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
        auto og = board->getOutputGroup();
        if (og == nullptr) {
            og = board->getLastOutputGroup();
        }
        if (og == nullptr) {
            continue;
        }
        const tagSOGHDR h = og->getColor()->GetOGHdr();
        auto* video = dynamic_cast<CVideoOutputBoardSimulator*>(board);
        tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdHdr, kHdrLen);
        uint8_t* d = r.data.data();
        if (h.mode == tagSOGHDR::kModeFollowSource) {
            auto* source = dynamic_cast<CInputBoardSimulator*>(
                fpgaBoards::one<CSubBoardSimulator*>(h.slot, static_cast<ESubBoardID>(h.boardType), true));
            auto* port =
                source != nullptr ? source->getPortSimulator<CInputPortSimulator*>(h.videoIdx) : nullptr;
            CVideoSource* vs = port != nullptr ? port->getVideoSource() : nullptr;
            if (vs == nullptr) {
                continue;
            }
            const auto info = vs->GetHdrInfo();
            d[kHdrOn] = 1;
            d[kHdrEotf] = info[kSourceEotf];
            d[kHdrPrimaries] = info[kSourcePrimaries];
            d[kHdrPrimaries + 1] = info[kSourcePrimaries + 1];
            d[kHdrSeventh] = info[kSourceSeventh];
            std::copy(info.begin() + kSourceMetadata, info.begin() + kSourceMetadata + kSourceMetadataLen,
                      d + kHdrMetadata);
        } else if (h.mode == tagSOGHDR::kModeFixed) {
            if (!CSubBoardSimulator::isVideoOutputBoard(board->GetBoardType()) || video == nullptr) {
                continue;
            }
            d[kHdrOn] = 1;
            d[kHdrEotf] = fixedHdrMode(video);
            d[kHdrPrimaries] = kFixedPrimaries[0];
            d[kHdrPrimaries + 1] = kFixedPrimaries[1];
            d[kHdrSeventh] = kFixedSeventh;
            std::copy(std::begin(kFixedMetadata), std::end(kFixedMetadata), d + kHdrMetadata);
            fpgaRecord::group(r, og);
        } else if (h.mode != tagSOGHDR::kModeOff) {
            continue;
        }
        uint8_t chip = static_cast<uint8_t>(board->GetPortWithChipIdx().size() + 1);
        if (video != nullptr && CSubBoardSimulator::isVideoOutputBoard(board->GetBoardType())) {
            if (auto arm = video->getCtrlVideoInterfacArmChip()) {
                chip = *arm;
            }
        }
        if (static_cast<uint8_t>(board->GetBoardType()) == kHdbtOutType) {
            chip = 0;
        }
        fpgaRecord::target(r, board->GetSlotToFPGA(), board->GetBoardType(), chip);
        fpgaRecord::append(out, r, "setOutputVideoHDR_ex");
    }
    log("setOutputVideoHDR_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setOutputVideoHDR_ex(const OutputGroupList& groups) {
    SFrameWrapperList out;
    for (const auto& og : groups) {
        if (og != nullptr) {
            fpgaRecord::appendAll(out, setOutputVideoHDR_ex(og->getOutputPort()->getOutputBoardKeys()));
        }
    }
    log("setOutputVideoHDR_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::deleteInputVideo_ex(const std::vector<SBoard>& boards) {
    const auto start = std::chrono::steady_clock::now();
    // Boards in the order named, each once, with their ports marked as shown by no layer.
    std::vector<std::pair<CInputBoardSimulator*, std::map<uint8_t, uint8_t>>> recorded;
    for (const SBoard& key : boards) {
        auto found = fpgaBoards::byKeys<CInputBoardSimulator*>({key}, true);
        if (found.empty() || std::any_of(recorded.begin(), recorded.end(),
                                         [&](const auto& r) { return r.first == found.front(); })) {
            continue;
        }
        std::map<uint8_t, uint8_t> flags;
        for (CInputPortSimulator* port : found.front()->getPortSimulators<CInputPortSimulator*>()) {
            flags[port->GetPortIdxToBoard()] = 0;
        }
        recorded.emplace_back(found.front(), std::move(flags));
    }
    ISubBoardDirectory* device = subBoardDirectory::get();
    COutputGroupManger* manager = device != nullptr ? device->outputGroups() : nullptr;
    const OutputGroupList groups = manager != nullptr ? manager->getVectorOutputGroup() : OutputGroupList{};
    for (auto& entry : recorded) {
        CInputBoardSimulator* board = entry.first;
        for (auto& flag : entry.second) {
            for (const auto& og : groups) {
                if (og != nullptr &&
                    og->getLayer()->isInputPortInLayer(board->GetSlot(), board->GetBoardType(), flag.first)) {
                    auto* port = board->getPortSimulator<CInputPortSimulator*>(flag.first);
                    flag.second = port != nullptr && port->getPortValid() ? 1 : 0;
                }
            }
        }
    }
    SFrameWrapperList out;
    for (const auto& entry : recorded) {
        CInputBoardSimulator* board = entry.first;
        std::vector<uint8_t> flags(
            static_cast<uint8_t>(board->getPortSimulators<CInputPortSimulator*>().size()), 0);
        for (size_t i = 0; i < flags.size(); ++i) {
            auto it = entry.second.find(static_cast<uint8_t>(i));
            flags[i] = it != entry.second.end() ? it->second : 0;
            spdlog::info("CArmToFpgaFrame::deleteInputVideo_ex slot{} board{} portIdx{} enable{}",
                         board->GetSlot(), static_cast<int>(board->GetBoardType()), i, flags[i]);
        }
        appendInputVideo(out, board, flags, "deleteInputVideo_ex");
    }
    spdlog::info(
        "CArmToFpgaFrame::deleteInputVideo_ex cost ms {} ",
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
    return out;
}

void CArmToFpgaFrame::deleteInputVideo(const std::vector<SBoard>& boards) {
    sendNormalComposistSerialFrames(deleteInputVideo_ex(boards));
}

void CArmToFpgaFrame::resetErrCode(uint16_t slot, ESubBoardID type, uint8_t chipIdx) {
    std::vector<CSubBoardSimulator*> boards;
    for (CSubBoardSimulator* b : fpgaBoards::all<CSubBoardSimulator*>(true)) {
        const bool slotOk = slot == kAnySlot || b->GetSlot() == slot;
        const bool typeOk = (slot == kAnySlot && type == ESubBoardID_None) || b->GetBoardType() == type;
        if (slotOk && typeOk) {
            boards.push_back(b);
        }
    }
    spdlog::error("lst size = {}", boards.size());
    for (CSubBoardSimulator* board : boards) {
        tagSA2FCmdDeal r = fpgaRecord::prepare(kCmdResetErr, kResetErrLen);
        fpgaRecord::target(r, board->GetSlot(), board->GetBoardType(), chipIdx);
        sendSFrameWrapper(r, "resetErrCode");
    }
    log("resetErrCode");
}
