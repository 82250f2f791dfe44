#pragma once

#include <functional>
#include <memory>

#include "runtime/worker/CBaseEvent.h"
#include "runtime/worker/CWorker.h"
#include "runtime/worker/ThreadPool.h"

// The worker pool: runs long or blocking jobs (events) off the event loop and the data-manager
// thread. The worker for an event comes from a table keyed by event type; the subsystem that owns
// a worker adds it with registerWorker (normally through a static CWorkerRegistrar).
class CWorkerManager {
  public:
    static constexpr size_t kThreadCount = 40;

    using WorkerCreator = std::function<std::unique_ptr<CWorker>()>;

    CWorkerManager();
    ~CWorkerManager();

    CWorkerManager(const CWorkerManager&) = delete;
    CWorkerManager& operator=(const CWorkerManager&) = delete;

    // Mode EVENT_RUN_ASYNC queues the chain on the pool and returns true at once; EVENT_RUN_SYNC
    // runs it on the caller's thread (its exceptions reach the caller); any other mode is refused.
    // Throws std::runtime_error once the pool is stopping.
    bool run(std::shared_ptr<CBaseEvent> event, EEventRunMode mode);

    // Runs the event and its chain on the calling thread.
    void process(std::shared_ptr<CBaseEvent> event);

    // A new worker for the event's type, or none.
    std::unique_ptr<CWorker> getWoker(const std::shared_ptr<CBaseEvent>& event);

    // Adds the worker of an event type. A type has one worker: a second registration is refused
    // (logged, false).
    static bool registerWorker(_tagAppEventType type, WorkerCreator creator);

  private:
    // Runs the chain; current_out (when given) follows the event in hand, so a failure can name it.
    void processChain(std::shared_ptr<CBaseEvent> event, std::shared_ptr<CBaseEvent>* current_out);

    std::unique_ptr<ThreadPool> m_pool;
};

// Static registration of a worker class for an event type:
//   static CWorkerRegistrar<CUpgradeWorker> s_upgrade(APP_EVENT_UPGRADE);
template <class TWorker>
struct CWorkerRegistrar {
    explicit CWorkerRegistrar(_tagAppEventType type) {
        CWorkerManager::registerWorker(type, [] { return std::make_unique<TWorker>(); });
    }
};
