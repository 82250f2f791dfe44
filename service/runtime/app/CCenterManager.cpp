#include "runtime/app/CCenterManager.h"

#include <spdlog/spdlog.h>

#include "runtime/thread/CThreadManager.h"
#include "runtime/worker/CWorkerManager.h"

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
    m_workerManager = std::make_unique<CWorkerManager>();
    m_threadManager = std::make_unique<CThreadManager>();
}

// Destruction order: worker pool first (an event still running may use the managers freed after
// it), thread manager, upgrade manager, output manager, data manager, debug-configuration manager,
// its HTTP server object, its file handler, monitoring manager, self-check manager, communication
// object, storage manager, operation-log manager, the three central-control managers, and last
// the service manager.
CCenterManager::~CCenterManager() {
    m_workerManager.reset();
    m_threadManager.reset();
}
