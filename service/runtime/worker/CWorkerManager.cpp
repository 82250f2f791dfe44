#include "runtime/worker/CWorkerManager.h"

#include <exception>
#include <map>
#include <mutex>
#include <typeinfo>

#include "runtime/app/CMiscUtils.h"
#include "runtime/common/TypeName.h"
#include "runtime/log/CLog.h"

namespace {

constexpr const char* kPoolThreadName = "CWorkerManager";

struct WorkerTable {
    // Image jobs are the pool's own; every other type is added by the subsystem owning its worker.
    WorkerTable() {
        creators[APP_EVENT_IMAGE] = [] { return std::make_unique<CImageWorker>(); };
    }
    std::mutex mutex;
    std::map<int32_t, CWorkerManager::WorkerCreator> creators;
};

WorkerTable& workerTable() {
    static WorkerTable table;
    return table;
}

std::string eventClassName(const std::shared_ptr<CBaseEvent>& event) {
    if (!event) {
        return "none";
    }
    const CBaseEvent& ev = *event;
    return demangledTypeName(typeid(ev));
}

}  // namespace

void CWorker::preRun(std::shared_ptr<CBaseEvent> event) {
    CMiscUtils::setThreadName(m_name);
}

CWorkerManager::CWorkerManager() {
    // The logging registry is built before this object, so it is destroyed after it: the threads
    // stopped by the destructor may still log.
    spdlog::default_logger_raw();
    m_pool = std::make_unique<ThreadPool>(kThreadCount);
}

CWorkerManager::~CWorkerManager() = default;

bool CWorkerManager::registerWorker(_tagAppEventType type, WorkerCreator creator) {
    WorkerTable& table = workerTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!creator || table.creators.count(type) != 0) {
        spdlog::error("CWorkerManager::registerWorker type {} refused (empty or already registered)",
                      static_cast<int32_t>(type));
        return false;
    }
    table.creators[type] = std::move(creator);
    return true;
}

std::unique_ptr<CWorker> CWorkerManager::getWoker(const std::shared_ptr<CBaseEvent>& event) {
    if (!event) {
        return nullptr;
    }
    WorkerCreator creator;
    {
        WorkerTable& table = workerTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.creators.find(event->getEventType());
        if (it == table.creators.end()) {
            return nullptr;
        }
        creator = it->second;
    }
    return creator();
}

bool CWorkerManager::run(std::shared_ptr<CBaseEvent> event, EEventRunMode mode) {
    switch (mode) {
        case EVENT_RUN_ASYNC:
            m_pool->enqueue([this, event]() {
                CMiscUtils::setThreadName(kPoolThreadName);
                // The rest of a chain whose job threw is not run; the pool thread goes on, and
                // the failure is logged rather than lost with the task's result.
                std::shared_ptr<CBaseEvent> failing;
                try {
                    processChain(event, &failing);
                } catch (const std::exception& e) {
                    spdlog::error("CWorkerManager::process class:{} failed: {}", eventClassName(failing),
                                  e.what());
                } catch (...) {
                    spdlog::error("CWorkerManager::process class:{} failed with an unknown exception",
                                  eventClassName(failing));
                }
            });
            return true;
        case EVENT_RUN_SYNC:
            process(event);
            return true;
        default:
            spdlog::warn("CWorkerManager worker {} exists",
                         event ? static_cast<int32_t>(event->getEventType()) : -1);
            return false;
    }
}

void CWorkerManager::process(std::shared_ptr<CBaseEvent> event) {
    processChain(std::move(event), nullptr);
}

void CWorkerManager::processChain(std::shared_ptr<CBaseEvent> event,
                                  std::shared_ptr<CBaseEvent>* current_out) {
    std::shared_ptr<CBaseEvent> current = std::move(event);
    while (current) {
        if (current_out) {
            *current_out = current;
        }
        std::unique_ptr<CWorker> worker = getWoker(current);
        if (worker) {
            const CBaseEvent& ev = *current;
            const CWorker& wk = *worker;
            spdlog::info("CWorkerManager::process class:{} worker{} start", demangledTypeName(typeid(ev)),
                         demangledTypeName(typeid(wk)));
            worker->preRun(current);
            worker->process(current);
            if (CEventCreator* creator = current->getCreator()) {
                creator->eventDone(current);
            }
            spdlog::info("CWorkerManager::process class:{} end", demangledTypeName(typeid(ev)));
            worker.reset();
        }
        current = current->getNextEvent();
    }
}
