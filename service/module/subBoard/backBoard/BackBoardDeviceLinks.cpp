#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "core/message/CMessageCenter.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/og/COutputGroup.h"
#include "module/slotConfig/CDeviceSlotConfig.h"
#include "module/subBoard/IO/output/COutputBoardSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/detectAnswer/CDetectSubBoard.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"

// What the back board reaches of the rest of the device.

namespace {}

void CBackBoardSimulator::applyOutputBackupMask(uint32_t mask, size_t bits) {
    CDeviceSlotConfig* cfg = slotConfig();
    for (COutputBoardSimulator* board : subBoardDirectory::all<COutputBoardSimulator*>(true)) {
        const size_t n = cfg != nullptr ? cfg->GetOutputSlotIndex(board->GetSlot()) : bits;
        board->setIsBackUpWork(n < bits && ((mask >> n) & 1u) != 0);
    }
    if (COutputGroupManger* groups = outputGroupManager()) {
        for (const auto& group : groups->getVectorOutputGroup()) {
            if (group && group->getRealTimeParam()->updateBackupWorkMode()) {
                auto push = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload0057");
                if (push) {
                    IDataToHost::pushSharedPtrToHost({push}, UM_Queued);
                }
            }
        }
    }
}

bool CBackBoardSimulator::storeGenlock(const tagSGenlockInfo& genlock) {
    ISubBoardDirectory* d = subBoardDirectory::get();
    if (CBasicData* basic = d != nullptr ? d->basicData() : nullptr) {
        return basic->SetGenlockInfo(genlock);
    }
    return genlock.flags != m_genlock.flags || genlock.frequency != m_genlock.frequency ||
           genlock.value != m_genlock.value || genlock.hundredths != m_genlock.hundredths;
}

void CBackBoardSimulator::handOgSyncInfo(const BP_EXTBoardOgSyncInfo& info) {
    if (ISubBoardDirectory* d = subBoardDirectory::get()) {
        d->dealVsyncChange(info);
    }
}

void CBackBoardSimulator::storeAudioModuleInfo(const SAudioModuleInfo& info) {
    m_audioModule = info;
}

uint8_t CBackBoardSimulator::maxOutputGroupCnt() const {
    ISubBoardDirectory* d = subBoardDirectory::get();
    COutputGroupManger* groups = d != nullptr ? d->outputGroups() : nullptr;
    return groups != nullptr ? groups->getMaxOutputGroupCnt() : COutputGroupManger::kMaxOutputGroupCnt;
}

EDeviceID CBackBoardSimulator::runningModel() const {
    return CDifferenceTypeFactory::getNowDeviceIDByJson();
}

std::vector<CSubBoardSimulator*> CBackBoardSimulator::ioBoardsForTemperature() {
    std::vector<CSubBoardSimulator*> out;
    for (CSubBoardSimulator* b : subBoardDirectory::boards(true)) {
        const EBoardSET set = b->GetBoardSet();
        if (set == EBoardSET_Input || set == EBoardSET_Output) {
            out.push_back(b);
        }
    }
    return out;
}

COutputGroupManger* CBackBoardSimulator::outputGroupManager() {
    ISubBoardDirectory* d = subBoardDirectory::get();
    return d != nullptr ? d->outputGroups() : nullptr;
}

void CBackBoardSimulator::publishAutoFreqMultChange(uint8_t group) {
    auto msg = std::make_shared<Msg::CGroupAutoFreqMultInfoMsg>();
    msg->groupId = SScreenGroupId(group);
    CMessageCenter::instance().publish(msg);
}

void CBackBoardSimulator::sendGroupBrightness(const std::shared_ptr<COutputGroup>& group) {
    if (CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current()) {
        helper->getArmToFpgaFrame()->SetParamToFpga({ogBrightnessParam}, {group}, false);
    }
}

void CBackBoardSimulator::pushFanInfo() {
    auto push = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload00f5");
    if (push) {
        IDataToHost::pushSharedPtrToHost({push}, UM_Queued);
    }
}
