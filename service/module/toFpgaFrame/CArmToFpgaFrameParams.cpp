// The parameter push: parameter sets, the dispatch of a set over boards or output groups, the
// layer and display sequences and the batch frames that fence them.
#include <chrono>
#include <typeinfo>

#include <spdlog/spdlog.h>

#include "module/dualMachine/CArmToFpgaDualMachineHotStandby.h"
#include "module/og/COutputGroup.h"
#include "module/og/backgroundImage/CA2FBackgroundImgFrame.h"
#include "module/og/fade/CFadeProcess.h"
#include "module/og/osd/CArmToFpgaFrameOsdParam.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"
#include "module/subBoard/IpBoard/CArmToFpgaIPCFrame.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/previewBoard/CPreviewFrames.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/toFpgaFrame/CArmToFpgaPLLConfig.h"
#include "module/toFpgaFrame/FpgaBoardLookup.h"
#include "module/toFpgaFrame/FpgaRecord.h"
#include "module/toFpgaFrame/videoExchange/CArmToFpgaVideoExchange.h"
#include "runtime/common/TypedIndex.h"

namespace {

constexpr uint8_t kCmdBatchStart = 0x48;
constexpr uint8_t kCmdBatchEnd = 0x49;
constexpr size_t kBatchLen = 24;
constexpr size_t kBatchTypeOffset = 18;
constexpr uint8_t kBatchEndIntervalMs = 20;
constexpr uint32_t kBatchEndIntervalUs = 20000;
constexpr uint32_t kBatchEndLongPauseUs = 100000;
constexpr uint32_t kBatchEndFadeUs = 200000;
constexpr uint32_t kBatchEndPreviousUs = 20000;
constexpr std::chrono::milliseconds kSlowPush{100};
// All ports of the listed boards, for the layout data of a full push.
constexpr uint16_t kAllGlobalPorts = 0xFFFF;
// Area selector of the frequency-multiplication areas: all areas.
constexpr uint8_t kAllFreqMultAreas = 255;
constexpr ESubBoardID kHdbtInputBoard = static_cast<ESubBoardID>(54);
constexpr ESubBoardID kHdbtOutputBoard = static_cast<ESubBoardID>(168);
constexpr ESubBoardID kIpInputBoard = static_cast<ESubBoardID>(36);
constexpr uint8_t kEchoDisplayAllPorts = 255;

bool holdsAny(const FpgaParamSet& set, std::initializer_list<EFpgaParam> kinds) {
    for (EFpgaParam kind : kinds) {
        if (set.count(kind) != 0) {
            return true;
        }
    }
    return false;
}

// The distinct output groups of the boards, in order of first appearance: a board's group, or
// the one it left last.
std::vector<std::shared_ptr<COutputGroup>> boardGroups(const std::vector<COutputBoardSimulator*>& boards) {
    std::vector<std::shared_ptr<COutputGroup>> out;
    for (COutputBoardSimulator* board : boards) {
        std::shared_ptr<COutputGroup> og = board->getOutputGroup();
        if (og == nullptr) {
            og = board->getLastOutputGroup();
        }
        if (og != nullptr && std::find(out.begin(), out.end(), og) == out.end()) {
            out.push_back(og);
        }
    }
    return out;
}

tagSA2FCmdDeal batchRecord(uint8_t cmd, uint8_t intervalMs, EBatchParamType type) {
    tagSA2FCmdDeal r = fpgaRecord::prepare(cmd, kBatchLen, intervalMs);
    r.data[kBatchTypeOffset] = type;
    return r;
}

}  // namespace

// ---- parameter sets ----

FpgaParamSet CArmToFpgaFrame::getInputBoardPowerOnParamFlag() {
    return {ogLayerContent,       ogNetPortBackup,      inputClipCrop,
            inputParamReserved46, inputParamReserved47, inputParamReserved48,
            inputPictureAdjust,   inputGrayRangeExtend, inputBrightness,
            inputParamReserved52, inputParamReserved53, inputParamReserved54,
            inputBalance,         inputParamReserved56, inputParamReserved57,
            ipBoardNetwork,       ipParamReserved70,    ipcLayer,
            ipcLayerLayout};
}

FpgaParamSet CArmToFpgaFrame::getPowerOnParamFlag() {
    FpgaParamSet set = getInputBoardPowerOnParamFlag();
    set.insert({ogOutputPortPos,
                ogParamReserved1,
                ogLayoutConnectionEnable,
                ogLayoutConnectionData,
                ogOutputAreaFreqMult,
                ogOutputBitWidth,
                ogFreqMultParam,
                ogParamReserved7,
                ogParamReserved8,
                ogParamReserved9,
                ogOutputTiming,
                ogOutputPortArea,
                ogOutputPortSize,
                ogParamReserved17,
                ogFreqMultArea,
                ogLayerContent,
                ogLayerWindow,
                ogNetPortBackup,
                ogBrightnessParam,
                ogGamutConversion,
                ogOutputHdr,
                ogFreeze,
                ogTestMode,
                og3DEnable,
                og3DParam,
                ogCanvasChange,
                ogParamReserved36,
                ogTrimming,
                ogParamReserved39,
                ogParamReserved40,
                ogFadeInOut,
                inputBrightness,
                ogOutputTimingSource,
                ogPllConfig,
                echoParam,
                previewSampleLayout,
                echoLayout,
                previewDisplayMode,
                echoNames,
                previewEchoMode,
                ipBoardNetwork,
                ogBackgroundImageData,
                ogParamReserved75,
                ogParamReserved76,
                ogParamReserved77,
                ogParamReserved78});
    return set;
}

FpgaParamSet CArmToFpgaFrame::getParamFlagToFpgaWhenLoadPresetScene() {
    return {ogFreqMultArea, ogLayerContent,     ogBrightnessParam, ogGamutConversion,
            og3DEnable,     inputPictureAdjust, inputBrightness,   ipcLayerLayout};
}

FpgaParamSet CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory() {
    FpgaParamSet set;
    auto range = [&set](int first, int last) {
        for (int v = first; v <= last; ++v) {
            set.insert(static_cast<EFpgaParam>(v));
        }
    };
    range(ogOutputPortPos, ogDisableOutputPort);
    range(ogOutputTiming, ogParamReserved17);
    range(ogFreqMultArea, ogGamutConversion);
    set.insert({ogEnableScreen, ogFreeze, ogTestMode, og3DEnable, ogParamReserved33, ogOsdParam,
                ogParamReserved36, ogTrimming, ogParamReserved39, ogParamReserved40});
    range(inputClipCrop, inputParamReserved57);
    range(echoParam, previewEchoMode);
    range(ogParamReserved75, ogParamReserved78);
    return set;
}

FpgaParamSet CArmToFpgaFrame::preCalParamSendToFpga(const FpgaParamSet& set,
                                                    const std::shared_ptr<COutputGroup>& group) {
    // ogLayerRefresh starts the layer frames too, but never brings the video windows along.
    if (group == nullptr ||
        !holdsAny(set, {ogOutputPortPos, ogOutputTiming, ogOutputPortArea, ogOutputPortSize, ogFreqMultArea,
                        ogLayerContent, ogLayerWindow, og3DEnable, og3DParam, ogCanvasChange, ogOsdParam,
                        ogLayerOrder, inputClipCrop, ipcLayer, ipcLayerLayout})) {
        return {};
    }
    if (group->getOsdVideo()->getEnableOsdVideoInfos().empty()) {
        return {};
    }
    return {ogOsdParam};
}

// ---- the push ----

// Builds under the push lock, sends the result as one group and logs how long it took.
template <class Targets>
void CArmToFpgaFrame::timedPush(FpgaParamSet& set, const Targets& targets, bool powerOn,
                                const char* targetName) {
    std::lock_guard<std::recursive_mutex> lock(pushMutex());
    const std::string type = typeid(*this).name();
    spdlog::debug("{}::{}, {}.size={}, bPowon={}", type, "SetParamToFpga", targetName, targets.size(),
                  powerOn);
    const auto started = std::chrono::steady_clock::now();
    sendNormalComposistSerialFrames(SetParamToFpga_ex(set, targets, powerOn));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (took < kSlowPush) {
        spdlog::debug("{}::{} durTime={} ms", type, "SetParamToFpga", took.count());
    } else {
        spdlog::warn("{}::{} durTime={} ms", type, "SetParamToFpga", took.count());
    }
}

void CArmToFpgaFrame::SetParamToFpga(FpgaParamSet& set, const OutputGroupList& groups, bool powerOn) {
    timedPush(set, groups, powerOn, "outputGroups");
}

void CArmToFpgaFrame::SetParamToFpga(FpgaParamSet& set, const std::vector<SBoard>& boards, bool powerOn) {
    timedPush(set, boards, powerOn, "subBoards");
}

SFrameWrapperList CArmToFpgaFrame::SetParamToFpga_ex(FpgaParamSet& set, const OutputGroupList& groups,
                                                     bool powerOn) {
    std::lock_guard<std::recursive_mutex> lock(pushMutex());
    std::vector<SBoard> boards;
    if (powerOn) {
        boards = fpgaBoards::keys<CSubBoardSimulator*>(true);
    } else {
        for (const auto& og : groups) {
            if (og == nullptr) {
                continue;
            }
            COutputGroupOutPort* ports = og->getOutputPort();
            const std::vector<SBoard> earlier = ports->getLastOutputBoardKeys();
            ports->clearLastRemovePortAreas();
            const std::vector<SBoard> current = ports->getOutputBoardKeys();
            boards.insert(boards.end(), current.begin(), current.end());
            for (const SBoard& key : earlier) {
                if (std::find(current.begin(), current.end(), key) == current.end()) {
                    spdlog::info("SetParamToFpga_ex group {} earlier board slot {} type {}",
                                 og->getOutputGroupIdx().getValue(), key.slot,
                                 static_cast<int>(key.boardType));
                    boards.push_back(key);
                }
            }
            const std::vector<SBoard> inputs = og->getLayer()->getInputBoardKeysInLayerInfo();
            boards.insert(boards.end(), inputs.begin(), inputs.end());
        }
        if (CBackBoardSimulator* back = fpgaBoards::backBoard()) {
            boards.push_back(back->getBoardKey());
        }
    }
    return SetParamToFpga_ex(set, boards, powerOn);
}

SFrameWrapperList CArmToFpgaFrame::SetParamToFpga_ex(FpgaParamSet& S, const std::vector<SBoard>& B, bool P) {
    std::lock_guard<std::recursive_mutex> lock(pushMutex());
    SFrameWrapperList out;
    using fpgaRecord::appendAll;
    const auto outputs = fpgaBoards::byKeys<COutputBoardSimulator*>(B, true);
    const auto inputs = fpgaBoards::byKeys<CInputBoardSimulator*>(B, true);
    const auto everyBoard = fpgaBoards::byKeys<CSubBoardSimulator*>(B, true);
    const auto videoOutputs = fpgaBoards::byKeys<CVideoOutputBoardSimulator*>(B, true);

    if (P && m_pllConfig) {
        appendAll(out, m_pllConfig->setPLLConfig_ex_trellan_5345_03_default());
    }
    if (S.count(inputEdid) != 0) {
        for (CInputBoardSimulator* board : inputs) {
            for (CAbstractPortSimulator* port : board->getPortSimulators<CAbstractPortSimulator*>()) {
                appendAll(out, setInputVideoEDID_ex(board->GetSlotToFPGA(), board->GetBoardType(),
                                                    port->GetPortIdxToBoard()));
            }
        }
    }
    // \todo the 3D parameters of the boards' groups are recomputed here once the 3D feature lands
    // (COutputGroup3D::calculate3DParam); nothing is sent for them.
    // \todo ipcLayerLayout recomputes the camera layer layout once the IP-camera input lands.
    if (!S.empty()) {
        if (holdsAny(S, {ogOutputPortPos, ogOutputTiming, ogOutputPortArea, ogOutputPortSize, ogFreqMultArea,
                         ogLayerContent, ogLayerWindow, og3DEnable, og3DParam, ogCanvasChange, ogOsdParam,
                         ogLayerOrder, ogLayerRefresh, inputClipCrop, ipcLayer, ipcLayerLayout})) {
            appendAll(out, sendLayer_ex(S, B));
        }
    }
    appendAll(out, sendDisplayRelateFrames_ex(S, B, P));
    if (S.count(ipBoardNetwork) != 0) {
        appendAll(out, CArmToFpgaIPCFrame::setIpBoardNetwork_ex(kAnySlot, kIpInputBoard, 0));
    }
    if (S.count(inputBalance) != 0) {
        for (CSubBoardSimulator* board : everyBoard) {
            appendAll(out, setBalance_ex(board->GetSlotToFPGA(), board->GetBoardType()));
        }
    }
    if (S.count(inputPictureAdjust) != 0) {
        for (CInputBoardSimulator* board : inputs) {
            appendAll(out, setVideoPictureAdjust_ex(board->GetSlotToFPGA(), board->GetBoardType()));
        }
    }
    if (S.count(ogGamutConversion) != 0) {
        appendAll(out, setGamutConversionCoefficient_ex(B));
    }
    if (S.count(ogOutputHdr) != 0) {
        appendAll(out, setOutputVideoHDR_ex(B));
    }
    if (holdsAny(S, {ogOutputTiming, ogOutputPortArea, ogOutputPortSize, ogLayerWindow, ogBrightnessParam,
                     inputBrightness})) {
        for (CInputBoardSimulator* board : inputs) {
            appendAll(out, setInputVideoBright_ex(board->GetSlotToFPGA(), board->GetBoardType()));
        }
    }
    if (holdsAny(S, {ogOutputPortArea, ogOutputPortSize, ogLayerContent, ogLayerWindow, ogBrightnessParam})) {
        appendAll(out, setNetportBright_ex(B));
        for (CVideoOutputBoardSimulator* board : videoOutputs) {
            appendAll(out, setSubBoardHdcpEnable_ex(board->GetSlotToFPGA(), board->GetBoardType()));
            appendAll(out, setOutputVideoBright_ex(board->GetSlotToFPGA(), board->GetBoardType()));
        }
    }
    if (S.count(ogLayoutConnectionData) != 0) {
        appendAll(out, setLayoutConnectionData_ex(B, SGlobalPort(kAllGlobalPorts), 0, nullptr, 0, 1));
    }
    if (S.count(ogLayoutConnectionEnable) != 0) {
        appendAll(out, EnableLayoutConnection_ex(B));
    }
    if (S.count(inputGrayRangeExtend) != 0) {
        // The keys themselves, repeats included.
        for (const SBoard& key : B) {
            appendAll(out, setGrayRangeExtend_ex(key.slot, key.boardType));
        }
    }
    if (S.count(ogNetPortBackup) != 0) {
        appendAll(out, setNetportBackup_ex(P ? fpgaBoards::keys<COutputBoardSimulator*>(true) : B));
    }
    if (S.count(ogDisableOutputPort) != 0) {
        appendAll(out, setDisableOutputPort_ex(B));
    }
    if (holdsAny(S, {ogLayerContent, og3DEnable, og3DParam})) {
        appendAll(out, setInputVideo_ex(B));
    }
    if (S.count(echoParam) != 0) {
        // The echo parameters leave once at once and once more with the push.
        appendAll(out, CA2FPreviewFrame::setEchoParam_ex());
        CA2FPreviewFrame::setEchoParam();
    }
    if (!P) {
        if (S.count(ogBackgroundImageData) != 0) {
            CA2FBackgroundImgFrame::sendBackGroundImageParamAndData(B);
        }
        if (S.count(ogBackgroundImageParam) != 0) {
            CA2FBackgroundImgFrame::sendBackGroundImageParam(B);
        }
    }
    if (S.count(previewEchoMode) != 0) {
        CA2FPreviewFrame::setPreviewEchoMode();
    }
    if (S.count(previewSampleLayout) != 0) {
        CA2FPreviewFrame::setPreviewSample();
        CAtpFrame::sendPreviewLayout();
    }
    if (S.count(echoLayout) != 0) {
        CA2FPreviewFrame::setEchoSample();
        CAtpFrame::sendEchoLayout(true);
    }
    if (S.count(previewDisplayMode) != 0) {
        CAtpFrame::sendDisplayMode(kEchoDisplayAllPorts);
        CAtpFrame::setPortDisplayMultiPageNum();
        CAtpFrame::setPortDisplayMultiPageCarousel();
        CAtpFrame::setPortAllLayers();
        CAtpFrame::setPortDisplayLogo();
        CAtpFrame::setPortDisplayExclusiveLayer();
    }
    if (S.count(echoNames) != 0) {
        CAtpFrame::sendEchoName();
    }
    if (S.count(ogFadeInOut) != 0) {
        appendAll(out, setFadeinFadeout(B));
    }
    S.clear();
    spdlog::info("SetParamToFpga end");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::sendLayer_ex(FpgaParamSet& set, const std::vector<SBoard>& boards) {
    using fpgaRecord::appendAll;
    spdlog::info("CArmToFpgaFrame::sendLayer_ex paramFlag{}", set.size());
    SFrameWrapperList out;
    appendAll(out, setSubBoardInfoGrouping_ex(boards));
    appendAll(out, setBatchStart_ex(boards, EBatchParamType_Normal));
    spdlog::info("{} 00, subBoards.size={}", "sendLayer_ex", boards.size());
    const auto started = std::chrono::steady_clock::now();

    std::vector<std::shared_ptr<COutputGroup>> groups;
    if (!boards.empty()) {
        // \todo the boards' input, load and serdes parameters are recomputed here once the layer
        // frames land (mutipleThreadCalInputParams, CalLayerAndInputUnderLoad, CalSerdesParams).
        for (COutputBoardSimulator* board : fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true)) {
            auto og = board->getOutputGroup();
            if (og != nullptr && std::find(groups.begin(), groups.end(), og) == groups.end()) {
                groups.push_back(og);
            }
        }
        std::sort(groups.begin(), groups.end());
        for (const auto& og : groups) {
            const FpgaParamSet more = preCalParamSendToFpga(set, og);
            set.insert(more.begin(), more.end());
        }
        if (set.count(ogOsdParam) != 0) {
            appendAll(out, setBatchStart_ex(boards, EBatchParamType_Picture));
            appendAll(out, CArmToFpgaFrameOsdParam::setOsdParam_ex(boards));
            appendAll(out, setBatchEnd_ex(boards, EBatchParamType_Picture));
        }
    }
    spdlog::info("{} 01", "sendLayer_ex");
    appendAll(out, setVsync_ex(boards));
    appendAll(out, setTagCoefficient_ex(boards));
    appendAll(out, setBackground_ex(boards));
    appendAll(out, setScalerParam_ex(boards));
    appendAll(out, setOutputLayerColor_ex(boards));
    appendAll(out, setColorKey_ex(boards));
    if (m_videoExchange) {
        appendAll(out, m_videoExchange->setInputOutputExchange_ex(boards));
    }
    appendAll(out, setVirtualPixel_ex(boards));
    if (holdsAny(set, {ogLayerContent, og3DParam, ipcLayer, ipcLayerLayout})) {
        appendAll(out, CArmToFpgaIPCFrame::setIpcLayerInfos_ex(kAnySlot, ESubBoardID_None, 0));
        CAtpFrame::sendSubPreviewLayout(kAnySlot, ESubBoardID_None);
    }
    if (set.count(og3DEnable) != 0) {
        appendAll(out, enable3D_ex(boards));
        appendAll(out, setFreqMultParam_ex(boards));
        appendAll(out, setOutputPortArea_ex(boards));
        appendAll(out, setFreqMultArea_ex(boards, kAllFreqMultAreas));
        appendAll(out, set3DParam_ex(boards));
        ISubBoardDirectory* device = subBoardDirectory::get();
        COutputGroupManger* manager = device != nullptr ? device->outputGroups() : nullptr;
        CA2FPreviewFrame::fillEchoSample_noBatchEnd(manager != nullptr ? manager->getVectorOutputGroup()
                                                                       : OutputGroupList{});
    }
    if (m_videoExchange) {
        appendAll(out, m_videoExchange->setVideoExchange_ex());
        appendAll(out, m_videoExchange->setGroupVideosrcComposition_ex(boards));
    }
    for (const auto& og : groups) {
        appendAll(out, CArmToFpgaDualMachineHotStandby::setDualMachineHotStandby({og}));
    }
    if (set.count(ogLayerBatchLongPause) != 0) {
        appendAll(out, CArmToFpgaFrameBatch(true, boards, EBatchParamType_Normal).fillFrames());
    } else {
        appendAll(out, setBatchEnd_ex(boards, EBatchParamType_Normal));
    }
    spdlog::info("sendLayer_ex end time {} ", std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - started)
                                                  .count());
    return out;
}

SFrameWrapperList CArmToFpgaFrame::sendDisplayRelateFrames_ex(const FpgaParamSet& S,
                                                              const std::vector<SBoard>& B, bool P) {
    using fpgaRecord::appendAll;
    SFrameWrapperList D;
    if (S.count(ogOutputBitWidth) != 0) {
        appendAll(D, setOGOutputBitWidth_ex(B));
    }
    if (S.count(ogTestMode) != 0) {
        appendAll(D, setTestMode_ex(B));
        appendAll(D, setTestModeRgb_ex(B));
    }
    if (S.count(ogTrimming) != 0) {
        appendAll(D, setTrimming_ex(B));
    }
    if (S.count(ogCameraCorrect) != 0) {
        appendAll(D, setCameraCorrect_ex(B));
    }
    if (S.count(ogEnableScreen) != 0) {
        spdlog::info("{} ", "sendDisplayRelateFrames_ex");
        appendAll(D, enableScreen_ex(B));
    }
    if (S.count(ogFreeze) != 0) {
        appendAll(D, setFreezeScreen_ex(B, false));
    }
    if (holdsAny(S, {ogOutputTiming, ogOutputTimingSource, ogPllConfig})) {
        spdlog::info("{} timing and clocks, boards {}", "sendDisplayRelateFrames_ex", B.size());
        appendAll(D, setIT6615IOParam_ex(B));
        appendAll(D, setOutputVideoTiming_ex(B));
        if (m_pllConfig) {
            appendAll(D, m_pllConfig->setPLLConfig_ex(B));
            appendAll(D, m_pllConfig->setPLLConfig_ex_trellan_5345_02(B));
            if (P || m_pllConfig->GetIsChange()) {
                appendAll(D, m_pllConfig->setPLLConfig_ex_trellan_5345_03(B));
                m_pllConfig->SetIsChange(false);
            }
            appendAll(D, m_pllConfig->setPLLConfig_ex_trellan_5345_06(B));
            appendAll(D, m_pllConfig->setPLLConfig_ex_trellan_5345_05(B));
        }
        for (const SBoard& key : B) {
            if (P && (key.boardType == kHdbtOutputBoard || key.boardType == kHdbtInputBoard)) {
                appendAll(D, setFiberOutputMode_ex(key.slot, key.boardType));
            }
            appendAll(D, sendHdbtRelateFrames_ex(key.slot, key.boardType));
        }
    }
    if (holdsAny(S, {ogOutputAreaFreqMult, ogOutputPortArea, ogOutputPortSize, ogFreqMultArea, ogLayerWindow,
                     og3DEnable, ogCanvasChange})) {
        appendAll(D, setOutputPortArea_ex(B));
    }
    if (holdsAny(S, {ogOutputTiming, ogOutputPortSize})) {
        appendAll(D, setOutputVideoArea_ex(B));
    }
    if (holdsAny(S, {ogOutputAreaFreqMult, ogFreqMultArea, ogLayerWindow, og3DEnable, ogCanvasChange})) {
        appendAll(D, setFreqMultArea_ex(B, kAllFreqMultAreas));
    }
    if (S.count(og3DEnable) != 0) {
        appendAll(D, enable3D_ex(B));
    }
    if (holdsAny(S, {og3DEnable, og3DParam})) {
        appendAll(D, set3DParam_ex(B));
    }
    if (holdsAny(S, {ogOutputAreaFreqMult, ogFreqMultParam, og3DEnable})) {
        appendAll(D, setFreqMultParam_ex(B));
    }
    if (S.count(ogOutputBitWidthLast) != 0) {
        appendAll(D, setOGOutputBitWidth_ex(B));
    }
    if (S.count(ogBackgroundImageParam) != 0) {
        appendAll(D, CA2FBackgroundImgFrame::backgroundImageParam_ex(B, 0));
    }
    SFrameWrapperList out;
    if (!D.empty()) {
        appendAll(out, setBatchStart_ex(B, EBatchParamType_Normal));
        out.splice(out.end(), D);
        appendAll(out, setBatchEnd_ex(B, EBatchParamType_Normal));
    }
    spdlog::debug("{}: frames.size={}", "sendDisplayRelateFrames_ex", out.size());
    return out;
}

// ---- batches ----

SFrameWrapperList CArmToFpgaFrame::setBatchStart_ex(const std::vector<SBoard>& boards, EBatchParamType type) {
    for (const SBoard& key : boards) {
        spdlog::info("CArmToFpgaFrame::setBatchStart_ex slot{} board{} paramType{}", key.slot,
                     static_cast<int>(key.boardType), static_cast<int>(type));
    }
    SFrameWrapperList out;
    CBackBoardSimulator* back = fpgaBoards::backBoard();
    if (back == nullptr) {
        return out;
    }
    auto groups = boardGroups(fpgaBoards::byKeys<COutputBoardSimulator*>(boards, true));
    if (groups.empty()) {
        groups.push_back(nullptr);
    }
    tagSA2FCmdDeal r = batchRecord(kCmdBatchStart, fpgaRecord::kDefaultIntervalMs, type);
    for (const auto& og : groups) {
        fpgaRecord::group(r, og);
        for (uint8_t chip : back->getChipIdxToFpga(kCmdBatchStart, 0)) {
            fpgaRecord::target(r, kBackBoardSlot, ESubBoardID_BackBoard, chip);
            fpgaRecord::append(out, r, "setBatchStart_ex");
        }
    }
    log("setBatchStart_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setBatchStart_ex(const OutputGroupList& groups, EBatchParamType type) {
    SFrameWrapperList out;
    for (const auto& og : groups) {
        // Empty entries are skipped here as everywhere else in the group forms.
        if (og != nullptr) {
            fpgaRecord::appendAll(out, setBatchStart_ex(og->getOutputPort()->getOutputBoardKeys(), type));
        }
    }
    log("setBatchStart_ex");
    return out;
}

SFrameWrapperList CArmToFpgaFrame::setBatchEnd_ex(const std::vector<SBoard>& boards, EBatchParamType type) {
    return CArmToFpgaFrameBatch(false, boards, type).fillFrames();
}

SFrameWrapperList CArmToFpgaFrame::setBatchEnd_ex(const OutputGroupList& groups, EBatchParamType type) {
    return setBatchEnd_ex(fpgaBoards::outputBoardKeys(groups), type);
}

SFrameWrapperList CArmToFpgaFrameBatch::fillFrames() const {
    SFrameWrapperList out;
    CBackBoardSimulator* back = fpgaBoards::backBoard();
    if (back == nullptr) {
        return out;
    }
    const auto outputs = fpgaBoards::byKeys<COutputBoardSimulator*>(m_boards, true);
    for (COutputBoardSimulator* board : outputs) {
        spdlog::info("{}, slot:{:02x}, OutputGroupIdx:{}", "fillFrames", board->GetSlot(),
                     fpgaRecord::groupIdx(board->getOutputGroup()));
    }
    const auto groups = boardGroups(outputs);
    spdlog::info("setBatchEnd_ex_trellan is ogs{}", groups.size());
    tagSA2FCmdDeal r = batchRecord(kCmdBatchEnd, kBatchEndIntervalMs, m_type);
    uint32_t interval = m_longPause ? kBatchEndLongPauseUs : kBatchEndIntervalUs;
    if (m_type == EBatchParamType_Fade) {
        interval = kBatchEndFadeUs;
    }
    r.interval = CframeIntervalUs(interval);
    r.previousInterval = CframeIntervalUs(kBatchEndPreviousUs);
    for (const auto& og : groups) {
        // A running fade closes its own batches; only its fade batch may be closed here.
        if (CFadeProcess::isWorking(og->getOutputGroupIdx()) && m_type != EBatchParamType_Fade) {
            continue;
        }
        fpgaRecord::group(r, og);
        for (uint8_t chip : back->getChipIdxToFpga(kCmdBatchEnd, 0)) {
            fpgaRecord::target(r, kBackBoardSlot, ESubBoardID_BackBoard, chip);
            fpgaRecord::append(out, r, "fillFrames");
        }
    }
    return out;
}

// ---- builders whose frames come with their features ----

SFrameWrapperList CArmToFpgaFrame::setBalance_ex(uint16_t, ESubBoardID) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setVideoPictureAdjust_ex(uint16_t, ESubBoardID) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setGamutConversionCoefficient_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setInputVideoBright_ex(uint16_t, ESubBoardID) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setNetportBright_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setOutputVideoBright_ex(uint16_t, ESubBoardID) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setGrayRangeExtend_ex(uint16_t, ESubBoardID) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setFadeinFadeout(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setOGOutputBitWidth_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setTestMode_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setTestModeRgb_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setTrimming_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setCameraCorrect_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setFreezeScreen_ex(const std::vector<SBoard>&, bool) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setFreqMultArea_ex(const std::vector<SBoard>&, uint8_t) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::enable3D_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::set3DParam_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setFreqMultParam_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setVsync_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setOutputLayerColor_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setColorKey_ex(const std::vector<SBoard>&) {
    return {};
}
SFrameWrapperList CArmToFpgaFrame::setVirtualPixel_ex(const std::vector<SBoard>&) {
    return {};
}
