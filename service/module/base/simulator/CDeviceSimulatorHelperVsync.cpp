// Output groups whose vsync changed: their layer frames go to the FPGA again, since the layers
// are timed on the group's sync, and the host and the event centre hear of the new sync.
#include <cmath>

#include <spdlog/spdlog.h>

#include "module/audio/CDetect06d8.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/eventCenter/EventMsgCenterManager.h"
#include "module/og/CDetect0055.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {

// The kind for which the frame builder sends the groups' layer frames (the OSD pictures travel
// in them).
// Source type of a group that follows an input.
constexpr uint8_t kVsyncFromInput = 0;
// A real frame interval below this many milliseconds is reported as a faulty sync.
constexpr float kMinFrameIntervalMs = 5.0f;

void pushGroupVsync(const std::shared_ptr<COutputGroup>& group) {
    auto upload = std::make_shared<CUpload0055>("CUpload0055");
    upload->setOutputGroups({group->getOutputGroupIdx()});
    IDataToHost::pushSharedPtrToHost({upload}, UM_Queued);
}

std::string inputName(const tagSOGVsyncInfo& info) {
    auto* board = dynamic_cast<CInputBoardSimulator*>(
        subBoardDirectory::find(info.slot, static_cast<ESubBoardID>(info.boardType), true));
    CInputPortSimulator* port =
        board != nullptr ? board->getPortSimulator<CInputPortSimulator*>(info.portIdx) : nullptr;
    CVideoSource* source = port != nullptr ? port->getVideoSource() : nullptr;
    return source != nullptr ? source->GetDefaultVideoName() : std::string();
}

void publishVsyncEvent(const std::shared_ptr<COutputGroup>& group) {
    const tagSOGVsyncInfo info = group->getVsync()->GetVsyncInfo();
    const tagSOGCanvas canvas = group->getLayer()->getCanvas();
    OutputGroupBasic basic;
    basic.set_screengroupid(group->getOutputGroupIdx().getValue());
    basic.set_screengroupname(group->getBasePara()->GetOGName());
    basic.set_screengrouptype(group->getBasePara()->GetOGScreenType() ==
                                      COutputGroupBasePara::kScreenTypeVideoOutput
                                  ? "videoOutput"
                                  : "netPortOutput");
    basic.set_width(canvas.width);
    basic.set_height(canvas.height);

    OutputGroupVsync vsync;
    vsync.set_statuscode(info.realFpgaFrameInterval < kMinFrameIntervalMs ? 1 : 0);
    // Truncated; a value no integer holds (not a number, out of range) is reported as 0.
    const float interval = info.realFpgaFrameInterval;
    vsync.set_realfpgeframeinterval(
        std::isfinite(interval) && std::fabs(interval) < 2.0e9f ? static_cast<int32_t>(interval) : 0);
    vsync.set_type(info.sourceType);
    vsync.set_input_source(info.sourceType == kVsyncFromInput ? inputName(info) : std::string());
    vsync.set_details(1);
    EventMsgCenterManager::getInstance().publishOgVsyncEvent(basic, vsync);
}

std::vector<std::shared_ptr<COutputGroup>> allGroups(const CDeviceSimulatorHelper& helper) {
    COutputGroupManger* groups = helper.getOgManger();
    return groups != nullptr ? groups->getVectorOutputGroup() : std::vector<std::shared_ptr<COutputGroup>>{};
}

}  // namespace

void CDeviceSimulatorHelper::DealVsyncChange() {
    std::vector<std::shared_ptr<COutputGroup>> changed;
    for (const auto& group : allGroups(*this)) {
        if (group && group->getVsync()->CalCurrentVsync()) {
            changed.push_back(group);
        }
    }
    if (changed.empty()) {
        return;
    }
    if (getOsdPowerOnDoneStatus()) {
        getArmToFpgaFrame()->SetParamToFpga({ogOsdParam}, changed, false);
    }
    // During start-up there is no upload thread yet and nothing to push to.
    for (const auto& group : changed) {
        pushGroupVsync(group);
    }
}

bool CDeviceSimulatorHelper::DealVsyncChange(const BP_EXTBoardOgSyncInfo& info) {
    bool anyChanged = false;
    for (const auto& group : allGroups(*this)) {
        if (!group) {
            continue;
        }
        const uint8_t idx = group->getOutputGroupIdx().getValue();
        if (idx >= BP_EXTBoardOgSyncInfo::kGroups) {
            spdlog::error("og {} : groupIdx out of range!!!", group->getBasePara()->GetOGName());
            continue;
        }
        // A running fade owns the group's output; the new sync is taken on the next report.
        if (group->getFade()->getFadeWork()) {
            continue;
        }
        if (!group->getVsync()->updateBP_realEXTVsyncInfo(info.group(idx))) {
            continue;
        }
        if (getInitThreadFlag()) {
            // The overlays are timed on the group's sync as well.
            spdlog::info("DealVsyncChange SOsdVideoTransactionFunc");
            if (group->getOsdVideo()->getEnableOsdVideoInfos().empty()) {
                if (!group->getOsdPic()->getEnabledOsd(COutputGroupOsdSet::kTypePicture).empty()) {
                    getArmToFpgaFrame()->SetParamToFpga({ogOsdParam}, {group}, false);
                }
            } else {
                SOsdVideoTransactionFunc transaction;
                group->getOsdVideo()->addSendFpgaFunc(transaction);
            }
        }
        group->getOutputPort()->calOutBoardLoadInfo();
        publishVsyncEvent(group);
        pushGroupVsync(group);
        anyChanged = true;
    }
    if (anyChanged) {
        IDataToHost::pushSharedPtrToHost({std::make_shared<CUpload06d8>("CUpload06d8")}, UM_Queued);
    }
    return true;
}
