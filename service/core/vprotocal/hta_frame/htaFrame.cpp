#include <spdlog/fmt/bin_to_hex.h>
#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/base/detectAnswer/detectAnswer.h"
#include "module/base/paramStore/SStoreParamItem.h"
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

void CHostToArmFrame00::pushToHost(std::initializer_list<const char*> names) const {
    std::vector<std::shared_ptr<IDataToHost>> pushes;
    for (const char* name : names) {
        if (auto push = CObjectFactory::createSharedPtrObject<IDataToHost>(name)) {
            pushes.push_back(std::move(push));
        } else {
            spdlog::error("{}: push {} is not registered", getClassName(), name);
        }
    }
    pushToHost(pushes);
}

void CHostToArmFrame00::pushToHost(const std::vector<std::shared_ptr<IDataToHost>>& pushes) const {
    if (pushes.empty()) {
        return;
    }
    for (const auto& push : pushes) {
        push->setCmdIDAndInterface(m_cmdId, sourceInterface());
    }
    IDataToHost::pushSharedPtrToHost(pushes, UM_Queued);
}

void CHostToArmFrame00::saveParams(const std::set<IBaseStoreParam*>& params, bool immediately) {
    SStoreParamItem(params, {}, immediately).activeSaveThread();
}

const tagSInterface& CHostToArmFrame00::sourceInterface() const {
    static const tagSInterface kNone{};
    return m_frame ? m_frame->interface : kNone;
}

void CHostToArmFrame00::logFrame() const {
    if (!m_frame || !m_frame->data) {
        return;
    }
    const uint8_t* begin = m_frame->data.get();
    spdlog::debug("SPDLOG_INFO_ARRAY:{:a}", spdlog::to_hex(begin, begin + receivedLength()));
}

CBasicData* CHostToArmFrame00::basicData() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    return helper != nullptr ? helper->getBasicData() : nullptr;
}

CArmToFpgaFrame* CHostToArmFrame00::fpgaFrames() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    return helper != nullptr ? helper->getArmToFpgaFrame() : nullptr;
}

CSecurityData* CHostToArmFrame00::securityData() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    return helper != nullptr ? helper->getSecurityData() : nullptr;
}

size_t CHostToArmFrame00::payloadPresent(size_t offset) const {
    const size_t frameLen = receivedLength();
    const size_t payload = frameLen > m_headerLength ? frameLen - m_headerLength : 0;
    return payload > offset ? payload - offset : 0;
}

REGISTER_CLASS_BY_NAME(CHostToArmFrame00);
REGISTER_CLASS_BY_NAME(CHostToArmFrame04);
REGISTER_CLASS_BY_NAME(CHostToArmFrame0b);
REGISTER_CLASS_BY_NAME(CHostToArmFrame10);
REGISTER_CLASS_BY_NAME(CHostToArmFrame20);
REGISTER_CLASS_BY_NAME(CHostToArmFrame30);
REGISTER_CLASS_BY_NAME(CHostToArmFrame31);
