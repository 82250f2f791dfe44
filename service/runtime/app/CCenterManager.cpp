#include "runtime/app/CCenterManager.h"

#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "core/output/COutputManager.h"
#include "module/monitor/CCommManager.h"
#include "module/monitor/CMonitorManager.h"
#include "module/storage/CStorageManager.h"
#include "module/selfCheck/CSelfCheckManager.h"
#include "platform/DeviceRoot.h"
#include "runtime/services/CConfigParamFileHandler.h"
#include "runtime/services/CConfigParamManager.h"
#include "runtime/services/CConfigParamManagerHttpserver.h"
#include "runtime/services/CServiceManager.h"
#include "runtime/thread/CThreadManager.h"
#include "runtime/worker/CWorkerManager.h"

// Defined with the upgrade manager.
CUpgradeManager* newCenterUpgradeManager();

CCenterManager& CCenterManager::getInstance() {
    static CCenterManager instance;
    return instance;
}

// Construction order. Managers not part of the service yet have no line; each goes in at its place:
//   data manager (its thread started at once), upgrade manager, worker pool, output manager,
//   thread manager, service manager (given the data manager), communication object, monitoring
//   manager, self-check manager, debug-configuration manager (loaded at once), its file handler,
//   appendLastCharToFile on its file, its HTTP server object, storage manager, operation-log
//   manager, central-control monitor-command, timed-command and button managers.
CCenterManager::CCenterManager() {
    // The logging registry is built before this object, so it is destroyed after it: the threads
    // stopped by the destructor may still log.
    spdlog::default_logger_raw();
    // Frames queued from here on are handled.
    m_dataManager = std::make_unique<CDataManager>();
    m_dataManager->startThread();
    m_upgradeManager.reset(newCenterUpgradeManager());
    m_workerManager = std::make_unique<CWorkerManager>();
    m_outputManager = std::make_unique<COutputManager>();
    m_threadManager = std::make_unique<CThreadManager>();
    m_serviceManager =
        std::make_unique<core::CServiceManager>(core::CServiceManager::SDependencies{m_dataManager.get()});
    m_commManager = std::make_unique<CCommManager>();
    m_monitorManager = std::make_unique<CMonitorManager>();
    m_selfCheckManager = std::make_unique<CSelfCheckManager>(this);

    // The debug settings are in force before any later manager is built.
    const std::string configPath = platform::devicePath(CConfigParamManager::kDefaultPath);
    m_configParamManager = std::make_unique<CConfigParamManager>(configPath);
    m_configParamManager->loadParam();
    CThreadManager* threads = m_threadManager.get();
    SConfigParamContext context{m_configParamManager.get(),
                                [threads] { return threads->getPowerOnCapturePacketThread(); },
                                [threads] { return threads->getCaptureDMessageThread(); }};
    m_configParamFileHandler =
        std::make_unique<CConfigParamFileHandler>(context, CConfigParamManager::kDefaultPath);
    // Touching the file lets the watcher's callbacks apply the loaded settings on its thread.
    CConfigParamManager::appendLastCharToFile(configPath);
    m_configParamHttpserver = std::make_unique<CConfigParamManagerHttpserver>(m_configParamManager.get());
    m_storageManager = std::make_unique<CStorageManager>(this);
}

// Destruction order: worker pool first (an event still running may use the managers freed after
// it), thread manager, upgrade manager, output manager, data manager, debug-configuration manager,
// its HTTP server object, its file handler, monitoring manager, self-check manager, communication
// object, storage manager, operation-log manager, the three central-control managers, and last
// the service manager.
void CCenterManager::stopThreads() {
    if (m_dataManager) {
        m_dataManager->notifyAndWaitThreadStop();
    }
    if (m_threadManager) {
        m_threadManager->stopAll();
    }
}

CCenterManager::~CCenterManager() {
    m_workerManager.reset();
    // The watcher's callbacks use the capture threads and the debug-configuration manager: the
    // watcher stops before either goes.
    m_configParamFileHandler.reset();
    m_threadManager.reset();
    m_upgradeManager.reset();
    // No handler may still hand frames to the output manager while it goes.
    if (m_dataManager) {
        m_dataManager->notifyAndWaitThreadStop();
    }
    m_outputManager.reset();
    m_dataManager.reset();
    m_configParamManager.reset();
    m_configParamHttpserver.reset();
    m_monitorManager.reset();
    m_selfCheckManager.reset();
    m_commManager.reset();
    m_storageManager.reset();
    m_serviceManager.reset();
}
