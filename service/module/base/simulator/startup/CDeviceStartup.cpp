#include "module/base/simulator/startup/CDeviceStartup.h"

#include <memory>

#include <spdlog/spdlog.h>

#include "core/loop/CLibevent.h"
#include "module/base/simulator/CDeviceSimulator.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/startup/CParamInitWorker.h"
#include "module/progressInfo/CDeviceBootManger.h"
#include "module/progressInfo/CDeviceStarting.h"
#include "module/selfCheck/CSelfCheckManager.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/common/CSingleton.h"
#include "runtime/thread/CThreadManager.h"
#include "runtime/worker/CWorkerManager.h"

void deviceStartup::install(CDeviceSimulatorHelper& helper, CSelfCheckManager* selfCheck) {
    CDeviceSimulatorHelper* h = &helper;

    auto& progress = CDeviceStarting::environment();
    progress.bootManager = [h] { return h->getDeviceBootManger(); };
    progress.paramReady = [h] { return h->GetDeviceParamReady(); };
    progress.setStartupWorkStatus = [h](bool active) {
        h->setDeviceWorkStatus(EDeviceWorkStatus_Startup, active ? 1 : 0);
    };

    auto& init = CParamInitWorker::environment();
    init.bootManager = [h] { return h->getDeviceBootManger(); };
    init.setDeviceParamReady = [h](bool ready) { h->SetDeviceParamReady(ready ? 1 : 0); };
    init.startThreadAfterLoadParam = [] {
        if (CThreadManager* threads = CCenterManager::getInstance().getThreadManager()) {
            threads->startThreadAfterLoadParam();
        }
    };
    init.startServices = [selfCheck] {
        if (selfCheck != nullptr) {
            selfCheck->initSelfCheckModule();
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
