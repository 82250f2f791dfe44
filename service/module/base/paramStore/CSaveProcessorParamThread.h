#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <set>

#include "module/base/paramStore/SStoreParamItem.h"
#include "runtime/thread/IBaseThread.h"

// The one thread that writes parameter objects. Handlers only change memory and queue the
// objects; deferred requests coalesce until a whole second passes without a new one, immediate
// ones are written in the cycle that sees them. Nothing is written before the device parameters
// are ready, so start-up defaults never overwrite stored files.
class CSaveProcessorParamThread : public IBaseThread, public ISaveParamSink {
  public:
    static constexpr const char* kThreadName = "CSaveProcessorParamThread";
    // Quiet period after the last deferred request before a batch is written.
    static constexpr std::chrono::seconds kQuietPeriod{1};
    // A deferred request is written at the latest this long after it came, even while new requests
    // keep the quiet second from ever passing.
    static constexpr std::chrono::seconds kMaxDeferral{3};

    CSaveProcessorParamThread();
    ~CSaveProcessorParamThread() override;

    void setParamItemNew(const SStoreParamItem& item) override;
    void setParamItemNew(const std::list<IBaseStoreParam*>& params, bool immediately);
    // Queues the parameter object of a ready slot card for a deferred save.
    void saveSubBoardParam(uint16_t slot, uint8_t boardType);

    bool startToSave();
    void saveParam();
    std::set<std::shared_ptr<IBaseStoreParam>> getSaveParamItemsSharedPtr();

    // The parameter-ready gate (the device-data helper installs it); without one nothing is
    // written.
    static void setParamReadyGate(std::function<bool()> gate);
    static bool paramReady();

    // Completed cycles of the thread (tests wait on it).
    uint64_t cycles() const { return m_cycles.load(); }

    // Held for one whole write batch; other subsystems take it to keep saving out while they
    // replace or archive parameter files.
    std::mutex m_saveParamMutex;

  protected:
    void ThreadRun() override;
    void onThreadExit() override;

    std::atomic<bool> m_bNewParamItem{false};
    std::atomic<bool> m_bSaveParamImmediately{false};
    // The base's mutex and condition serve as the request lock, so a stop request ends a wait.
    std::mutex& m_paramItemMutex = m_mutex;
    std::condition_variable& m_paramItemCond = m_wakeCondition;
    SStoreParamItem m_paramItem;

  private:
    bool writeOne(IBaseStoreParam* param, const std::shared_ptr<IBaseStoreParam>& shared);

    // Objects whose last write failed; each gets one more try before it is dropped.
    std::set<const IBaseStoreParam*> m_failedOnce;
    // When the oldest unwritten deferred request came (guarded by the request lock).
    bool m_deferredPending = false;
    std::chrono::steady_clock::time_point m_deferredSince{};
    void noteDeferredLocked();
    std::atomic<uint64_t> m_cycles{0};
};
