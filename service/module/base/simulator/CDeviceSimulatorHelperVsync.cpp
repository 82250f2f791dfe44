// Output groups whose vsync changed: their layer frames go to the FPGA again, since the layers
// are timed on the group's sync, and the host hears of the new sync.
#include <spdlog/spdlog.h>

#include "module/audio/CDetect06d8.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/CDetect0055.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {

// The kind for which the frame builder sends the groups' layer frames.
constexpr EFpgaParamKind kLayerFrames = 34;

std::vector<std::shared_ptr<COutputGroup>> allGroups() {
    ISubBoardDirectory* dir = subBoardDirectory::get();
    COutputGroupManger* groups = dir != nullptr ? dir->outputGroups() : nullptr;
    return groups != nullptr ? groups->getVectorOutputGroup() : std::vector<std::shared_ptr<COutputGroup>>{};
}

void pushGroupVsync(const std::shared_ptr<COutputGroup>& group) {
    auto upload = std::make_shared<CUpload0055>("CUpload0055");
    upload->setOutputGroups({group->getOutputGroupIdx()});
    IDataToHost::pushSharedPtrToHost({upload}, UM_Queued);
}

}  // namespace

void CDeviceSimulatorHelper::DealVsyncChange() {
    std::vector<std::shared_ptr<COutputGroup>> changed;
    for (const auto& group : allGroups()) {
        if (group && group->getVsync()->CalCurrentVsync()) {
            changed.push_back(group);
        }
    }
    if (changed.empty()) {
        return;
    }
    if (getOsdPowerOnDoneStatus()) {
        CArmToFpgaFrame::getInstance().SetParamToFpga({kLayerFrames}, changed, false);
    }
    // During start-up there is no upload thread yet and nothing to push to.
    for (const auto& group : changed) {
        pushGroupVsync(group);
    }
}

bool CDeviceSimulatorHelper::DealVsyncChange(const BP_EXTBoardOgSyncInfo& info) {
    bool anyChanged = false;
    for (const auto& group : allGroups()) {
        if (!group) {
            continue;
        }
        const uint8_t idx = group->getOutputGroupIdx().getValue();
        if (idx >= BP_EXTBoardOgSyncInfo::kGroups) {
            spdlog::error("og {} : groupIdx out of range!!!", idx);
            continue;
        }
        // A running fade owns the group's output; the new sync is taken on the next report.
        if (group->getFade()->getFadeWork()) {
            continue;
        }
        if (!group->getVsync()->updateBP_realEXTVsyncInfo(info.group(idx))) {
            continue;
        }
        pushGroupVsync(group);
        anyChanged = true;
    }
    if (anyChanged) {
        IDataToHost::pushSharedPtrToHost({std::make_shared<CUpload06d8>("CUpload06d8")}, UM_Queued);
    }
    return true;
}
