#include "module/og/osd/COutputGroupOsdVideo.h"

#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

namespace {

// The OSD windows travel in the group's layer frames.

}  // namespace

SOsdVideoTransactionFunc::~SOsdVideoTransactionFunc() {
    spdlog::info("COutputGroupOsdVideo ~SOsdVideoFunc()  callBackFuncs{} this{} cmdID{}",
                 callBackFuncs.size(), static_cast<const void*>(this), cmdID);
    for (auto& [kind, step] : callBackFuncs) {
        spdlog::info("COutputGroupOsdVideo ~SOsdVideoFunc() {}", static_cast<int>(kind));
        try {
            step();
        } catch (const std::exception& e) {
            // A destructor must not throw; the other steps still run.
            spdlog::error("COutputGroupOsdVideo step {} failed: {}", static_cast<int>(kind), e.what());
        }
    }
}

std::vector<tagSOsdVideoInfo> COutputGroupOsdVideo::getEnableOsdVideoInfos() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<tagSOsdVideoInfo> out;
    for (const auto& info : m_infos) {
        if (info.enable) {
            out.push_back(info);
        }
    }
    return out;
}

void COutputGroupOsdVideo::setOsdVideoInfos(std::vector<tagSOsdVideoInfo> infos) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_infos = std::move(infos);
}

void COutputGroupOsdVideo::addSendFpgaFunc(SOsdVideoTransactionFunc& func) {
    // The transaction may outlive the group (a deletion inside the same change): the step holds
    // the group weakly and does nothing once it is gone.
    std::weak_ptr<COutputGroup> weak =
        m_group != nullptr ? m_group->weak_from_this() : std::weak_ptr<COutputGroup>();
    func.callBackFuncs[EOsdVideoCallBackType_SendFpga] = [weak] {
        std::shared_ptr<COutputGroup> group = weak.lock();
        if (!group) {
            return;
        }
        group->getOsdVideo()->countSend();
        if (CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current()) {
            helper->getArmToFpgaFrame()->SetParamToFpga({ogOsdParam}, {group}, false);
        }
    };
}

void COutputGroupOsdVideo::countSend() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_sends;
}

uint32_t COutputGroupOsdVideo::getSendCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sends;
}
