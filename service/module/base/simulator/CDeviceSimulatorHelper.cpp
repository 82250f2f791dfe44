#include "module/base/simulator/CDeviceSimulatorHelper.h"

#include "module/base/paramStore/CDualBackupParamStore.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "module/base/paramStore/StoreFileOps.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CStartupBoardGate.h"
#include "module/base/simulator/CSecurityData.h"
#include "module/base/simulator/CStartupBoardGate.h"
#include "module/subBoard/powerSupply/CPowerModuleBase.h"
#include "module/base/simulator/CStoreProfile.h"
#include "module/base/upgrade/CUpgradeFileProcess.h"
#include "module/monitor/CMonitoringData.h"
#include "module/og/COutputGroup.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "runtime/common/CSingleton.h"
#include "runtime/log/CLog.h"
#include "utils/config/CConfigure.h"
#include <unistd.h>

namespace {

std::atomic<CDeviceSimulatorHelper*>& currentHelper() {
    static std::atomic<CDeviceSimulatorHelper*> helper{nullptr};
    return helper;
}

// Work-status values that appear in the host's 32-bit mask.
bool inWorkStatusMask(uint32_t value) {
    return (value >= 1 && value <= 18) || value == 20 || value == 21 || value == 28;
}

}  // namespace

CDeviceSimulatorHelper::CDeviceSimulatorHelper(CDeviceSimulator* device)
    : CDeviceSimulatorHelper(device, CConfigure().getSaveProcessorParamPath()) {}

CDeviceSimulatorHelper::CDeviceSimulatorHelper(CDeviceSimulator* device, const std::string& storeRoot)
    : m_fiberBoardIds(std::begin(kFiberBoardIds), std::end(kFiberBoardIds)), m_device(device) {
    m_saveDirPath = storeRoot + "/" + CDifferenceTypeFactory::getInstance().getDeviceName();
    spdlog::info("CDeviceSimulatorHelper::CDeviceSimulatorHelper m_saveDirPath{}", m_saveDirPath);
    removeOtherModelFolders(storeRoot);
    storefs::createFolders(m_saveDirPath);

    m_securityData = std::make_unique<CSecurityData>(this);
    m_basicData = std::make_unique<CBasicData>(this);
    // Before the start-up objects: they reach the output groups through this helper.
    m_ogManager = std::make_unique<COutputGroupManger>();
    m_armToFpgaFrame = std::make_unique<CArmToFpgaFrame>(this, "CArmToFpgaFrame");
    initStartup();
    m_uDiskUpgrade = std::make_unique<CUpgradeFileProcess>();
    m_monitoringData = std::make_unique<CMonitoringData>(m_device);

    m_deviceParamReady = false;
    m_initRunning = false;
    m_initDone = false;
    setDeviceWorkStatus(EDeviceWorkStatus_Startup, 1);
    // Nothing is written before the stored parameters have reached the FPGA.
    CSaveProcessorParamThread::setParamReadyGate([this] { return GetDeviceParamReady(); });
    currentHelper().store(this);
}

CDeviceSimulatorHelper* CDeviceSimulatorHelper::current() {
    return currentHelper().load();
}

CDeviceSimulatorHelper::~CDeviceSimulatorHelper() {
    detachTick();
    CDeviceSimulatorHelper* self = this;
    currentHelper().compare_exchange_strong(self, nullptr);
    CSaveProcessorParamThread::setParamReadyGate(nullptr);
}

EDeviceID CDeviceSimulatorHelper::getDeviceType() {
    return CDifferenceTypeFactory::getNowDeviceIDByJson();
}

void CDeviceSimulatorHelper::removeOtherModelFolders(const std::string& storeRoot) {
    // Only a recognised model may clear the folders of the others: on an unknown model (a
    // damaged configuration) they may hold the only copy of the real model's parameters.
    auto& factory = CDifferenceTypeFactory::getInstance();
    const EDeviceID running = getDeviceType();
    bool recognised = false;
    const auto models = factory.getHardWareIdMap();
    for (const auto& entry : models) {
        if (entry.second.first == running && running != EDeviceID_None) {
            recognised = true;
        }
    }
    if (!recognised) {
        spdlog::warn("CDeviceSimulatorHelper running model {} not recognised, other model folders kept",
                     static_cast<int>(running));
        return;
    }
    for (const auto& entry : models) {
        const std::string folder = storeRoot + "/" + entry.second.second;
        if (folder != m_saveDirPath) {
            storefs::removeFolder(folder);
        }
    }
}

void CDeviceSimulatorHelper::Frame0AUpdateData(const std::vector<std::shared_ptr<SFrameWrapper>>& frames) {
    m_startupGate->Frame0AUpdateData(frames);
}

void CDeviceSimulatorHelper::SetDeviceParamReady(int bReady) {
    spdlog::info("{}::{}, bReady={}", "CDeviceSimulatorHelper", "SetDeviceParamReady", bReady);
    m_deviceParamReady = bReady != 0;
}

void CDeviceSimulatorHelper::onParamInitDone() {
    m_initDone = true;
    m_initRunning = false;
    if (m_startupGate) {
        m_startupGate->initDone() = true;
        m_startupGate->initRunning() = false;
    }
    CLog::sys_info("eventDone EVENT_TYPE_PARAM_INIT");
    CLog::sys_flush();
}

void CDeviceSimulatorHelper::setDeviceWorkStatus(EDeviceWorkStatus status, int value) {
    std::unique_lock<std::shared_mutex> lock(m_workStatusMutex);
    auto& slot = m_workStatus[status];
    if (!slot) {
        slot = std::make_unique<std::atomic<bool>>(false);
    }
    slot->store(value != 0);
}

bool CDeviceSimulatorHelper::claimDeviceWorkStatus(EDeviceWorkStatus status) {
    std::unique_lock<std::shared_mutex> lock(m_workStatusMutex);
    auto& slot = m_workStatus[status];
    if (!slot) {
        slot = std::make_unique<std::atomic<bool>>(false);
    }
    bool expected = false;
    return slot->compare_exchange_strong(expected, true);
}

bool CDeviceSimulatorHelper::getDevicesWorkStatus(EDeviceWorkStatus status) const {
    std::shared_lock<std::shared_mutex> lock(m_workStatusMutex);
    auto it = m_workStatus.find(status);
    return it != m_workStatus.end() && it->second->load();
}

uint32_t CDeviceSimulatorHelper::getDevicesWorkStatusBits() const {
    std::shared_lock<std::shared_mutex> lock(m_workStatusMutex);
    uint32_t bits = 0;
    for (const auto& [status, flag] : m_workStatus) {
        if (inWorkStatusMask(status) && flag->load()) {
            bits |= 1u << status;
        }
    }
    return bits;
}

bool CDeviceSimulatorHelper::loadParam() {
    spdlog::info("CDeviceSimulatorHelper::loadParam()");
    std::lock_guard<std::mutex> lock(m_storeMutex);
    try {
        if (m_device != nullptr) {
            spdlog::info("CDeviceSimulatorHelper::loadParam() {}", __LINE__);
            for (CSubBoardSimulator* board : m_device->getSubBoardSimulators<CSubBoardSimulator*>(true)) {
                CDualBackupParamStore(board).loadParam();
            }
        }
        spdlog::info("CDeviceSimulatorHelper::loadParam() {}", __LINE__);
        CDualBackupParamStore(m_basicData.get()).loadParam();
        spdlog::info("CDeviceSimulatorHelper::loadParam() {}", __LINE__);
        CDualBackupParamStore(m_securityData.get()).loadParam();
        if (m_powerModule) {
            CDualBackupParamStore(m_powerModule.get()).loadParam();
        }
        CStoreProfile(this).IBaseStoreParam::loadParam();
        spdlog::info("CDeviceSimulatorHelper::loadParam() done");
    } catch (const std::exception& e) {
        spdlog::error("ASSERT_PRINTF: {} {}:{}", e.what(), "module/base/simulator/DeviceSimulatorHelper",
                      __LINE__);
        CLog::sys_error("CDeviceSimulatorHelper::loadParam() error");
        return false;
    }
    return true;
}

std::string CDeviceSimulatorHelper::saveParam() {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    if (m_device != nullptr) {
        for (CSubBoardSimulator* board : m_device->getSubBoardSimulators<CSubBoardSimulator*>(true)) {
            CDualBackupParamStore(board).saveParam();
        }
    }
    CDualBackupParamStore(m_basicData.get()).saveParam();
    CDualBackupParamStore(m_securityData.get()).saveParam();
    if (m_powerModule) {
        CDualBackupParamStore(m_powerModule.get()).saveParam();
    }
    CStoreProfile(this).IBaseStoreParam::saveParam();
    std::string path = IBaseStoreParam::saveParam();
    ::sync();
    return path;
}
