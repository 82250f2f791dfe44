// The device data's recurring duties: the one-second tick with its Ethernet watch, and the chip
// upgrade flags and the factory reset that other subsystems call by board and chip address.
#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/factory/CObjectFactory.h"
#include "module/base/detectAnswer/CoreDetectAnswers.h"
#include "module/base/network/CNetworkUtils.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/monitor/CMonitoringData.h"
#include "module/og/COutputGroup.h"
#include "module/paramBackup/CParamBackUpManger.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/CentralControlBoard/CCentralCentrolWorker.h"
#include "module/subBoard/base/CSubBoardSimulator.h"
#include "module/subBoard/previewBoard/CPreviewBoardSimulator.h"
#include "module/subBoard/previewBoard/CPreviewFrames.h"
#include "module/subBoard/previewBoard/previewDetectAnswer.h"
#include "module/subBoard/mainBoard/CMainBoardSimulator.h"
#include "module/base/simulator/CStartupBoardGate.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "runtime/services/CConfigParamManager.h"

namespace {

constexpr const char* kEth0 = "eth0";
// Offset of the hardware address within the further data of the network setting.
constexpr size_t kMacInFurther = 0;
constexpr size_t kMacSize = 6;
// Display mode every preview output returns to on a factory reset.
constexpr uint8_t kPreviewResetMode = 3;
constexpr uint16_t kPreviewResetValue = 5;

bool sameState(const tagSNetworkState& a, const tagSNetworkState& b) {
    return a.running == b.running && a.ipAddr == b.ipAddr && a.mask == b.mask && a.gateway == b.gateway &&
           a.mac == b.mac;
}

void push(const std::vector<std::shared_ptr<IDataToHost>>& pushes) {
    std::vector<std::shared_ptr<IDataToHost>> present;
    for (const auto& p : pushes) {
        if (p) {
            present.push_back(p);
        }
    }
    IDataToHost::pushSharedPtrToHost(present, UM_Queued);
}

}  // namespace

void CDeviceSimulatorHelper::attachTick() {
    if (m_tickAttached) {
        return;
    }
    CSingleton<CTimer1s>::getInstance().AttachReceiver(this, kTickPriority);
    m_tickAttached = true;
}

void CDeviceSimulatorHelper::detachTick() {
    if (m_tickAttached) {
        CSingleton<CTimer1s>::getInstance().DetachReceiver(this);
        m_tickAttached = false;
    }
}

void CDeviceSimulatorHelper::Timer1SEvent() {
    m_tickCount.fetch_add(1);
    DetectEthernetState();
    CArmToFpgaFrame::detectAllBoardInfo(0);
    DetectFpgaBoardInfo();
    WatchFpgaInterface();
    if (CArmToFpgaFrame::m_PauseDetectBoards.load()) {
        return;
    }
    CMainBoardSimulator* main = subBoardDirectory::first<CMainBoardSimulator*>(false);
    if (main == nullptr) {
        return;
    }
    if (CMainBoardSimulator::hasPowerController()) {
        main->detectArmChipInfo();
    }
}

void CDeviceSimulatorHelper::DetectEthernetState() {
    // Starts all zero each tick: what a failed read could not fill reads as down.
    tagSNetworkState live;
    if (CNetworkUtils::getNetworkState(live, kEth0) && m_basicData) {
        tagSNetworkSetting setting = m_basicData->GetDeviceNetWork();
        if (!std::equal(live.mac.begin(), live.mac.end(), setting.further.begin() + kMacInFurther)) {
            std::copy(live.mac.begin(), live.mac.end(), setting.further.begin() + kMacInFurther);
        }
        m_basicData->SetDeviceNetwork(setting);
    }
    auto network = CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload0061");
    const bool running = live.running != 0;
    if (running != m_ethConnected) {
        m_ethConnected = running;
        push({CObjectFactory::createSharedPtrObject<IDataToHost>("CUpload0060"), network});
        return;
    }
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(CNetworkUtils::getSNetworkStateMapMutex());
        tagSNetworkState& entry = CNetworkUtils::getSNetworkStateMap()[kEth0];
        if (!sameState(entry, live)) {
            entry = live;
            changed = true;
        }
    }
    if (changed) {
        push({network});
    }
}

void CDeviceSimulatorHelper::WatchFpgaInterface() {
    if (m_startupGate == nullptr || m_startupGate->getFullSweepCount() > 0) {
        return;
    }
    // Read while no full sweep has been seen; nothing is bound to the value yet.
    if (CConfigParamManager* config = CCenterManager::getInstance().getConfigParamManager()) {
        (void)config->getAs<bool>("watch_fpga_interface_enable", true);
    }
}

// ---- chip upgrade flags ----

namespace {

CChipSimulator* findUpgradeChip(uint16_t slot, ESubBoardID boardType, EBoardChipType chipType,
                                SSameTypeChipIdx chipIdx, CSubBoardSimulator** boardOut) {
    CSubBoardSimulator* board = subBoardDirectory::find(slot, boardType, true);
    if (board == nullptr) {
        spdlog::warn("Can't find subboard slot: 0x{:02x} type: 0x{:02x}", slot, static_cast<int>(boardType));
        return nullptr;
    }
    for (const auto& [key, chip] : board->getChipSimluators()) {
        if (key.chipType == chipType && key.sameTypeChipIdx == chipIdx) {
            *boardOut = board;
            return chip;
        }
    }
    spdlog::warn("Can't find chip index: 0x{:02x} type: 0x{:02x}", chipIdx.getValue(),
                 static_cast<int>(chipType));
    return nullptr;
}

}  // namespace

bool CDeviceSimulatorHelper::GetUpgradeStatus(uint16_t slot, ESubBoardID boardType, EBoardChipType chipType,
                                              SSameTypeChipIdx chipIdx, ECheckUpgradeState state) {
    CSubBoardSimulator* board = nullptr;
    if (findUpgradeChip(slot, boardType, chipType, chipIdx, &board) == nullptr) {
        return false;
    }
    auto version = board->GetChipVersionInfo(chipType, chipIdx, false);
    if (!version) {
        return false;
    }
    // Bits of the status-flags byte the FPGA reports per check.
    static constexpr uint8_t kBits[] = {3, 2, 0, 1};
    if (state >= sizeof(kBits)) {
        return false;
    }
    return ((version->statusFlags >> kBits[state]) & 0x01u) != 0;
}

void CDeviceSimulatorHelper::ClearUpgradeFlag(uint16_t slot, ESubBoardID boardType, EBoardChipType chipType,
                                              SSameTypeChipIdx chipIdx) {
    CSubBoardSimulator* board = nullptr;
    if (findUpgradeChip(slot, boardType, chipType, chipIdx, &board) == nullptr) {
        return;
    }
    board->ClearChipUpgradeFlag(chipType, chipIdx);
}

// ---- factory reset of the running device ----

void CDeviceSimulatorHelper::restorefactorysettings(int, int, int, int, int keepBackups, uint16_t,
                                                    const tagSInterface&) {
    ISubBoardDirectory* dir = subBoardDirectory::get();
    COutputGroupManger* groups = dir != nullptr ? dir->outputGroups() : nullptr;
    // The list keeps the groups alive while the device is brought to its neutral state.
    const auto list =
        groups != nullptr ? groups->getVectorOutputGroup() : std::vector<std::shared_ptr<COutputGroup>>{};
    CCentralCentrolWorker(ECentralControlCmdType_Reset, 0, tagSInterface{}).run();
    FpgaParamSet kinds = CArmToFpgaFrame::getPowerOnParamFlag();
    kinds.insert(ogOsdParam);
    getArmToFpgaFrame()->SetParamToFpga(kinds, list, true);
    CA2FPreviewFrame::setEchoSample(std::vector<std::shared_ptr<COutputGroup>>(list), false);
    CAtpFrame::sendEchoLayout(false);
    if (groups != nullptr) {
        groups->DeleteAllOutputGroup();
    }
    if (keepBackups == 0) {
        CParamBackUpManger::removeBackUpDir();
        if (m_monitoringData) {
            m_monitoringData->updateManualBackupStorageSize();
        }
    }
    for (CPreviewBoardSimulator* board : subBoardDirectory::all<CPreviewBoardSimulator*>(true)) {
        for (CPreviewVideoOutputPortSimulator* port : board->getVideoOutputPorts()) {
            previewboard::CPortDisplay* display = port->getPortDisplay();
            display->setDisplayModeInfo(
                previewboard::SDisplayModeInfo{kPreviewResetMode, kPreviewResetValue});
            display->generateSinglePageModeLayers();
        }
        auto upload = std::make_shared<CUpload009c>();
        upload->setSubBoards({board->getBoardKey()});
        IDataToHost::pushSharedPtrToHost({upload}, UM_Queued);
    }
}
