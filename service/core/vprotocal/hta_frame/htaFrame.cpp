#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

void CHostToArmFrame10::SendParamToFpga(const std::shared_ptr<COutputGroup>& group,
                                        std::set<EFpgaParam>& kinds) {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper == nullptr) {
        spdlog::warn("{}: no device data yet, nothing sent", "SendParamToFpga");
        return;
    }
    CArmToFpgaFrame& builder = *helper->getArmToFpgaFrame();
    if (group && !group->getBasePara()->GetBatchEnd()) {
        group->getBasePara()->SetSendParamFlag(kinds);
        return;
    }
    if (kinds.count(kIpcLayerLayoutKind) != 0) {
        ISubBoardDirectory* device = subBoardDirectory::get();
        COutputGroupManger* groups = device != nullptr ? device->outputGroups() : nullptr;
        if (groups == nullptr) {
            spdlog::warn("{}: no device model yet, nothing sent", "SendParamToFpga");
            return;
        }
        builder.SetParamToFpga(kinds, groups->getVectorOutputGroup(), false);
        return;
    }
    std::vector<std::shared_ptr<COutputGroup>> one;
    if (group) {
        one.push_back(group);
    }
    builder.SetParamToFpga(kinds, one, false);
}

REGISTER_CLASS_BY_NAME(CHostToArmFrame00);
REGISTER_CLASS_BY_NAME(CHostToArmFrame04);
REGISTER_CLASS_BY_NAME(CHostToArmFrame0b);
REGISTER_CLASS_BY_NAME(CHostToArmFrame10);
REGISTER_CLASS_BY_NAME(CHostToArmFrame20);
REGISTER_CLASS_BY_NAME(CHostToArmFrame30);
REGISTER_CLASS_BY_NAME(CHostToArmFrame31);
