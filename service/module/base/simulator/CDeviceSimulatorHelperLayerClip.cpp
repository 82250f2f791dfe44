// The inputs behind the output boards' layers: whether they have a signal and which part of
// their picture a layer shows.
#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/input/CInputBoardIPx2Simulator.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "module/subBoard/base/CSubBoardDirectory.h"

bool CDeviceSimulatorHelper::GetVibVideoSourceConnect(uint16_t slot, ESubBoardID boardType, uint8_t portIdx) {
    auto* board = dynamic_cast<CInputBoardSimulator*>(subBoardDirectory::find(slot, boardType, true));
    CInputPortSimulator* port =
        board != nullptr ? board->getPortSimulator<CInputPortSimulator*>(portIdx) : nullptr;
    if (port == nullptr) {
        spdlog::error("{}, 01", "GetVibVideoSourceConnect");
        return false;
    }
    CVideoSource* source = port->getVideoSource();
    if (source == nullptr) {
        spdlog::error("{}, 02", "GetVibVideoSourceConnect");
        return false;
    }
    const std::vector<uint8_t> signal = source->GetSignalInfo();
    return !signal.empty() && (signal[0] & CVideoSource::kSignalPresentBit) != 0;
}

namespace {

// A stitched view that is not in the board's list yet, under id 0, is the board's whole picture.
constexpr uint32_t kIpBoardFullWidth = 3840;
constexpr uint32_t kIpBoardFullHeight = 2160;

void setRect(SVibVideoMultiClip& clip, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    clip.x = x;
    clip.y = y;
    clip.width = width;
    clip.height = height;
}

bool ipInputBoardClip(const tagSOGLayerVideo& video, SVibVideoMultiClip& clip) {
    auto* board =
        dynamic_cast<CInputBoardSimulator*>(subBoardDirectory::find(video.slot, video.boardType, true));
    if (board == nullptr || !CSubBoardSimulator::isIpInputBoard(video.boardType)) {
        return false;
    }
    tagSVibIpcJointInfo joint;
    auto* ipBoard = dynamic_cast<CInputBoardIPx2Simulator*>(board);
    if (ipBoard != nullptr && ipBoard->getIpcJointListData()->GetVibIpcJointInfoByID(video.jointId, joint)) {
        setRect(clip, 0, 0, joint.width, joint.height);
        return true;
    }
    if (video.jointId == 0) {
        setRect(clip, 0, 0, kIpBoardFullWidth, kIpBoardFullHeight);
        return true;
    }
    return false;
}

bool inputPortClip(const tagSOGLayerVideo& video, SVibVideoMultiClip& clip) {
    static constexpr const char* kFn = "GetLayerVibVideoClipInfoToFpga";
    auto* board =
        dynamic_cast<CInputBoardSimulator*>(subBoardDirectory::find(video.slot, video.boardType, true));
    CInputPortSimulator* port =
        board != nullptr ? board->getPortSimulator<CInputPortSimulator*>(video.videoIdx) : nullptr;
    if (port == nullptr) {
        spdlog::info("{}, 01", kFn);
        return false;
    }
    CVideoSource* source = port->getVideoSource();
    if (source == nullptr) {
        spdlog::info("{}, 02", kFn);
        return false;
    }
    if (!port->getPortValid()) {
        return false;
    }
    if (source->getClipObj()->GetVideoClipByClipId(video.clipId, clip)) {
        return true;
    }
    spdlog::error(
        "GetLayerVibVideoClipInfoToFpga layerVideo.clipId{} layerVideo.slot{} layerVideo.boardType{} "
        "layerVideo.videoIdx{} w{} h{}",
        video.clipId, video.slot, static_cast<int>(video.boardType), video.videoIdx, clip.width, clip.height);
    return false;
}

}  // namespace

bool CDeviceSimulatorHelper::GetLayerVibVideoClipInfoToFpga(SScreenGroupId groupIdx, uint8_t layerIdx,
                                                            const tagSOGLayerVideo& video,
                                                            SVibVideoMultiClip& clip) {
    std::shared_ptr<COutputGroup> group = m_ogManager ? m_ogManager->getOutputGroup(groupIdx) : nullptr;
    if (!group) {
        spdlog::info("{}, 00", "GetLayerVibVideoClipInfoToFpga");
        return false;
    }
    // In 3D the group's 3D settings decide every layer's clip, whatever its source.
    if (group->get3D()->get3DParamToFpga().enable != 0) {
        return group->get3D()->getSignalLayer3DClip(layerIdx, clip);
    }
    switch (video.type) {
        case tagSOGLayerVideo::kTypeIpInputBoard:
            return ipInputBoardClip(video, clip);
        case tagSOGLayerVideo::kTypeIpcLayer: {
            tagSOGRect rect;
            if (!group->getLayer()->getIpc()->GetOGIPCLayerLayoutInfo(video.ipcLayoutHeader, rect)) {
                return false;
            }
            setRect(clip, rect.x, rect.y, rect.width, rect.height);
            return true;
        }
        default:
            return inputPortClip(video, clip);
    }
}
