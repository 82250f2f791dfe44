#include "module/base/simulator/startup/CDeviceStartup.h"

#include <memory>

#include <spdlog/spdlog.h>

#include "core/loop/CLibevent.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/audio/CAudioWorker.h"
#include "module/base/network/CNetworkUtils.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/dualMachine/CDualMachineHoStandby.h"
#include "module/monitor/CCommManager.h"
#include "module/monitor/CMonitorManager.h"
#include "module/monitor/CMonitoringData.h"
#include "module/og/COutputGroup.h"
#include "module/og/COutputGroupLayer.h"
#include "module/og/outputPort/COutputGroupOutPort.h"
#include "module/og/presetScenes/COgPresetScenesGroup.h"
#include "module/subBoard/IO/input/CInputBoardSimulator.h"
#include "module/subBoard/IO/input/CInputPortSimulator.h"
#include "module/subBoard/IO/input/CVideoSource.h"
#include "module/og/presetScenes/CUploadPresetScene.h"
#include "module/subBoard/CentralControlBoard/CCentralCentrolWorker.h"
#include "module/subBoard/IpBoard/ipcDetectAnswer.h"
#include "module/subBoard/base/CSubBoardDirectory.h"
#include "module/subBoard/detectAnswer/CUploadSubBoardManager.h"
#include "module/subBoard/frontLight/CFrontLightSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "module/base/simulator/startup/CParamInitWorker.h"
#include "module/progressInfo/CDeviceBootManger.h"
#include "module/progressInfo/CDeviceStarting.h"
#include "module/selfCheck/CSelfCheckManager.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "runtime/thread/CThreadManager.h"
#include "runtime/worker/CWorkerManager.h"

namespace {

std::vector<std::shared_ptr<COutputGroup>> allOutputGroups() {
    ISubBoardDirectory* dir = subBoardDirectory::get();
    COutputGroupManger* groups = dir != nullptr ? dir->outputGroups() : nullptr;
    return groups != nullptr ? groups->getVectorOutputGroup() : std::vector<std::shared_ptr<COutputGroup>>{};
}

}  // namespace

void deviceStartup::pushStartedData(CDeviceSimulatorHelper& helper) {
    auto cameras = std::make_shared<CUpload38b1>();
    if (CBasicData* basic = helper.getBasicData()) {
        cameras->SetVibIpcs(basic->getIpcListData().GetVibIpcVector());
    }
    IDataToHost::pushSharedPtrToHost({std::make_shared<CUpload0086>(), cameras}, UM_Direct);

    auto cards = std::make_shared<CUploadSubBoardManager>();
    std::vector<SBoard> keys;
    for (CSubBoardSimulator* board : subBoardDirectory::boards(true)) {
        keys.push_back(board->getBoardKey());
    }
    cards->setSubBoards(keys);
    IDataToHost::pushSharedPtrToHost({cards, std::make_shared<CUploadPresetScene>(allOutputGroups())},
                                     UM_Direct);
}

void deviceStartup::refreshOutputGroups() {
    for (const auto& group : allOutputGroups()) {
        COutputGroupLayer* layers = group->getLayer();
        layers->updateLayerInfoValid();
        layers->updateHDBTLayerInfoValid();
        layers->ogTopLayerChange();
        COutputGroupOutPort* ports = group->getOutputPort();
        ports->updateOutputArea();
        ports->updateAllParams();
    }
}

std::vector<CParamInitWorker::SGroupLayers> deviceStartup::outputGroupLayers() {
    std::vector<CParamInitWorker::SGroupLayers> out;
    for (const auto& group : allOutputGroups()) {
        CParamInitWorker::SGroupLayers entry;
        entry.groupIndex = group->getOutputGroupIdx().getValue();
        for (const tagSOGLayerInfo& layer : group->getLayer()->getRawLayers()) {
            entry.layers.push_back({layer.video.slot, layer.video.videoIdx, layer.video.boardType});
        }
        out.push_back(std::move(entry));
    }
    return out;
}

std::optional<CParamInitWorker::SPortSignal> deviceStartup::layerSignal(
    const CParamInitWorker::SLayerSource& layer) {
    auto* board =
        dynamic_cast<CInputBoardSimulator*>(subBoardDirectory::find(layer.slot, layer.boardType, true));
    CInputPortSimulator* port =
        board != nullptr ? board->getPortSimulator<CInputPortSimulator*>(layer.port) : nullptr;
    if (port == nullptr) {
        return std::nullopt;
    }
    CParamInitWorker::SPortSignal state;
    state.chipPort = port->GetPortIdxToChip().value;
    if (CVideoSource* source = port->getVideoSource()) {
        const std::vector<uint8_t> signal = source->GetSignalInfo();
        state.signal = !signal.empty() && (signal[0] & CVideoSource::kSignalPresentBit) != 0;
    }
    return state;
}

void deviceStartup::afterStarted() {
    for (const auto& group : allOutputGroups()) {
        group->getPreset()->dealCyclicallyThread();
    }
    auto* light =
        dynamic_cast<CFrontLightSimulator*>(subBoardDirectory::find(kFrontLightSlot, ESubBoardID_Any, true));
    if (light != nullptr) {
        light->LightOff();
    }
}

void deviceStartup::install(CDeviceSimulatorHelper& helper, CSelfCheckManager* selfCheck) {
    CDeviceSimulatorHelper* h = &helper;

    auto& progress = CDeviceStarting::environment();
    progress.bootManager = [h] { return h->getDeviceBootManger(); };
    progress.paramReady = [h] { return h->GetDeviceParamReady(); };
    progress.setStartupWorkStatus = [h](bool active) {
        h->setDeviceWorkStatus(EDeviceWorkStatus_Startup, active ? 1 : 0);
    };
    progress.pushStartedData = [h] { pushStartedData(*h); };
    progress.afterStarted = [] { afterStarted(); };

    auto& init = CParamInitWorker::environment();
    init.bootManager = [h] { return h->getDeviceBootManger(); };
    init.setDeviceParamReady = [h](bool ready) { h->SetDeviceParamReady(ready ? 1 : 0); };
    init.waitConfigIPAddress = [] { return CNetWorkConfig::waitConfigIPAddress(); };
    init.sendInvalidFrames = [h] { h->getArmToFpgaFrame()->setInvalidFrame(); };
    init.sendPowerOnParams = [h] { h->getArmToFpgaFrame()->paramInitStartPowerOn(allOutputGroups()); };
    init.audioAndCentralControlPowerOn = [] {
        CAudioWorker(EAudioCmdType_PowerOn, 0, tagSInterface{}).run();
        CCentralCentrolWorker(ECentralControlCmdType_PowerOn, 0, tagSInterface{}).run();
    };
    init.sendHotStandby = [h] {
        if (CDualMachineHoStandby* standby = h->getDualMachineHoStandby()) {
            standby->sendDataToFpga();
        }
    };
    init.hotStandbyEnabled = [h] {
        CDualMachineHoStandby* standby = h->getDualMachineHoStandby();
        return standby != nullptr && standby->getFuncEnable() != 0;
    };
    init.initEvents = [] { return CParamInitWorker::initEvents(allOutputGroups(), nullptr); };
    init.paramInitEndPowerOn = [h] { h->getArmToFpgaFrame()->paramInitEndPowerOn(allOutputGroups()); };
    init.refreshOutputGroups = [] { refreshOutputGroups(); };
    init.outputGroupLayers = [] { return outputGroupLayers(); };
    init.layerSignal = [](const CParamInitWorker::SLayerSource& layer) { return layerSignal(layer); };
    init.releaseOutputPorts = [] { CArmToFpgaFrame::setDisableOutputPort(); };
    init.startThreadAfterLoadParam = [] {
        if (CThreadManager* threads = CCenterManager::getInstance().getThreadManager()) {
            threads->startThreadAfterLoadParam();
        }
    };
    init.updateStorageFigures = [h] {
        if (CMonitoringData* monitoring = h->getMonitoringData()) {
            monitoring->updateBackgroundStorageSize();
            monitoring->updateManualBackupStorageSize();
            monitoring->updateOsdPicStorageSize();
        }
    };
    init.startServices = [selfCheck] {
        CCenterManager& center = CCenterManager::getInstance();
        if (CMonitorManager* monitor = center.getMonitorManager()) {
            monitor->initMonitorModule();
        }
        if (selfCheck != nullptr) {
            selfCheck->initSelfCheckModule();
        }
        if (CCommManager* comm = center.getCommManager()) {
            comm->startWSServer();
        }
    };
    if (selfCheck != nullptr) {
        selfCheck->setVoltageMonitorSource([h]() -> CVoltageMonitor* {
            CDeviceSimulator* device = h->getDeviceSimulator();
            return device != nullptr ? device->getVoltageMonitor() : nullptr;
        });
    }
}

void deviceStartup::installInService(CDeviceSimulatorHelper& helper, CSelfCheckManager* selfCheck) {
    install(helper, selfCheck);
    CDeviceSimulatorHelper* h = &helper;
    CSingleton<CLibevent>::getInstance().addStartHook([h](event_base*) { loadParamsAndStartProgress(*h); });
}

void deviceStartup::loadParamsAndStartProgress(CDeviceSimulatorHelper& helper) {
    CDeviceBootManger* boot = helper.getDeviceBootManger();
    boot->setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_LOAD_PARAM, startupStatus::kRunning);
    helper.loadParam();
    boot->setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_LOAD_PARAM, startupStatus::kDone);

    CWorkerManager* workers = CCenterManager::getInstance().getWorkerManager();
    try {
        if (workers == nullptr || !workers->run(std::make_shared<CDeviceStarting>(), EVENT_RUN_ASYNC)) {
            spdlog::error("deviceStartup: the start-up progress task could not be queued");
        }
    } catch (const std::exception& e) {
        spdlog::error("deviceStartup: the start-up progress task was not queued: {}", e.what());
    }
}

void deviceStartup::stop() {
    CDeviceStarting::requestStop();
}
