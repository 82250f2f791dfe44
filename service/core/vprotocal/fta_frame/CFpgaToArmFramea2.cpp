#include "core/vprotocal/fta_frame/CFpgaToArmFramea2.h"

#include <algorithm>
#include <array>

#include <spdlog/spdlog.h>

#include "core/edid/EdidBuilder.h"
#include "core/factory/CObjectFactory.h"
#include "module/base/paramStore/SStoreParamItem.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "platform/ByteOrder.h"

namespace {

SReadBackEdidInfo recordOf(const tagSEDIDCompleteInfo& info, const std::array<uint8_t, kEdidImageSize>& edid,
                           const SReadBackEdidInfo& previous, uint8_t contact, uint8_t valid) {
    using R = SReadBackEdidInfo;
    R r;
    r.isValid = valid;
    r.bContactLcd = contact;
    r.frameRate = info.frameRate;
    r.width = info.width;
    r.height = info.height;
    uint16_t flag = static_cast<uint16_t>(info.bitWidth & R::kColourDepthMask);
    // Every display that sends an EDID takes RGB; the summary does not report 4:2:0.
    flag |= R::kSupportRgb;
    flag |= info.ycbcr444 ? R::kSupportYcc444 : 0;
    flag |= info.ycbcr422 ? R::kSupportYcc422 : 0;
    flag |= previous.flag & (R::kKeptLow | R::kKeptHigh);
    flag |= static_cast<uint16_t>((info.timingStandard & 0x07) << R::kStandardShift);
    flag |= info.extensionCount == 0 ? R::kNoExtension : 0;
    flag |= R::kReadBack;
    r.flag = flag;
    r.HFrontPorch = info.hFrontPorch;
    r.VFrontPorch = info.vFrontPorch;
    r.HSyncWidth = info.hSync;
    r.VSyncHeight = info.vSync;
    r.HsyncPol = info.hSyncPositive;
    r.VsyncPol = info.vSyncPositive;
    r.HBackPorch = info.hBackPorch;
    r.VBackPorch = info.vBackPorch;
    r.HTotal = info.hTotal;
    r.VTotal = info.vTotal;
    r.pixelFreq = info.pixelFreq;
    r.edid = edid;
    return r;
}

}  // namespace

FrameList CFpgaToArmFramea2::process() {
    if (!m_frame || !m_frame->data || m_frame->bufferSize <= kMinBody) {
        return {};
    }
    const uint8_t* d = m_frame->data.get();
    const size_t size = m_frame->bufferSize;
    const uint16_t slot = bytes::getLE16(d + kOffSlot);
    const uint8_t boardType = d[kOffBoardType];
    const uint8_t videoIdx = d[kOffVideoIdx];
    const uint16_t edidLen = bytes::getLE16(d + kOffEdidLen);
    spdlog::info("CFpgaToArmFramea2: cmdType={} slot={} videoIdx={} edidLen={}", d[kOffCmd], slot, videoIdx,
                 edidLen);
    if (d[kOffInvalidRequest] == 1) {
        spdlog::error("CFpgaToArmFramea2: invalid request");
        return {};
    }
    const uint8_t contact = (d[kOffDisplayFlags] & kContactLcd) ? 1 : 0;
    const uint8_t valid = (d[kOffDisplayFlags] & kDataValid) ? 1 : 0;
    if (contact == 0 || valid == 0) {
        spdlog::error("CFpgaToArmFramea2: no display connected isContactLcd = {} ,isDataValid = {}", contact,
                      valid);
        return {};
    }
    if (edidLen == 0 || edidLen > kMaxEdidLen) {
        spdlog::error("CFpgaToArmFramea2: edidLen is error, edidLen: {}", edidLen);
        return {};
    }
    if (size < kOffEdid + static_cast<size_t>(edidLen)) {
        spdlog::error("CFpgaToArmFramea2: buffer size is not enough, bufferSize: {}, needSize: {}", size,
                      kOffEdid + static_cast<size_t>(edidLen));
        return {};
    }
    auto* board =
        fpgaBoards::one<CVideoOutputBoardSimulator*>(slot, static_cast<ESubBoardID>(boardType), true);
    if (board == nullptr) {
        spdlog::error("CFpgaToArmFramea2: no get video output board slot={} board={}", slot, boardType);
        return {};
    }
    auto* port = board->getPortSimulator<CVideoOutputPortSimulator*>(videoIdx);
    if (port == nullptr) {
        spdlog::error("CFpgaToArmFramea2: no get video output port slot={} board={} videoIdx={}", slot,
                      boardType, videoIdx);
        return {};
    }
    // The decoder reads a whole 256-byte image: a shorter EDID is read with zeros after it, and
    // nothing is taken from beyond the received body.
    std::array<uint8_t, kEdidImageSize> image{};
    std::copy(d + kOffEdid, d + kOffEdid + std::min<size_t>(edidLen, kEdidImageSize), image.begin());
    tagSEDIDCompleteInfo info;
    GetCompleteInfoFromEDIDData(d + kOffEdid, edidLen, &info);
    const SReadBackEdidInfo r = recordOf(info, image, port->getEdid(), contact, valid);
    using R = SReadBackEdidInfo;
    spdlog::info(
        "frameRate={},width={},height={},HFrontPorch={},VFrontPorch={},HSyncWidth={},VSyncHeight={},HsyncPol="
        "{},"
        "VsyncPol={},HBackPorch={},VBackPorch={},HTotal={},VTotal={},        pixelFreq={},colorDepth={},"
        "supportRGB= {},supportYCbCr444={},supportYCbCr422={},supportYCbCr420={},hasExtensionBlock={},"
        "timingStandard={}",
        r.frameRate, r.width, r.height, r.HFrontPorch, r.VFrontPorch, r.HSyncWidth, r.VSyncHeight, r.HsyncPol,
        r.VsyncPol, r.HBackPorch, r.VBackPorch, r.HTotal, r.VTotal, r.pixelFreq, r.flag & R::kColourDepthMask,
        (r.flag & R::kSupportRgb) ? 1 : 0, (r.flag & R::kSupportYcc444) ? 1 : 0,
        (r.flag & R::kSupportYcc422) ? 1 : 0, (r.flag & R::kSupportYcc420) ? 1 : 0,
        (r.flag & R::kNoExtension) ? 0 : 1, (r.flag & R::kStandardMask) >> R::kStandardShift);
    if (port->setEdid(r)) {
        SStoreParamItem::activeSaveThread({board});
    }
    if (CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current()) {
        if (CArmToFpgaFrame* builder = helper->getArmToFpgaFrame()) {
            builder->getRcvPortCnt()++;
        }
    }
    return {};
}

REGISTER_CLASS_BY_NAME(CFpgaToArmFramea2);
