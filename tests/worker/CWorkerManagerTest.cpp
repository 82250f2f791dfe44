#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <thread>
#include <vector>

#include "module/base/CProcessBase.h"
#include "runtime/worker/CWorkerManager.h"
#include "support/CapturedLog.h"

namespace {

using namespace std::chrono_literals;

// Event types the service never produces, served by the test's own workers.
constexpr auto kJobType = static_cast<_tagAppEventType>(100);
constexpr auto kJobTypeOther = static_cast<_tagAppEventType>(101);
constexpr auto kUnservedType = static_cast<_tagAppEventType>(5);

// Each event carries its job.
class JobEvent : public CBaseEvent {
  public:
    JobEvent(std::function<void()> job, CEventCreator* creator = nullptr, _tagAppEventType type = kJobType)
        : CBaseEvent(type, creator), m_job(std::move(job)) {}
    void runJob() { m_job(); }

  private:
    std::function<void()> m_job;
};

class JobWorker : public CWorker {
  public:
    JobWorker() : CWorker("JobWorker") {}
    void process(std::shared_ptr<CBaseEvent> event) override { static_cast<JobEvent&>(*event).runJob(); }
};
class OtherJobWorker : public CWorker {
  public:
    OtherJobWorker() : CWorker("OtherJobWorker") {}
    void process(std::shared_ptr<CBaseEvent> event) override { static_cast<JobEvent&>(*event).runJob(); }
};
const CWorkerRegistrar<JobWorker> s_jobWorker(kJobType);
const CWorkerRegistrar<OtherJobWorker> s_otherJobWorker(kJobTypeOther);

// Records what happens, in order, from any thread.
class Journal : public CEventCreator {
  public:
    void note(const std::string& what) {
        std::lock_guard<std::mutex> l(m);
        entries.push_back(what);
        threads.push_back(std::this_thread::get_id());
        cv.notify_all();
    }
    void eventDone(std::shared_ptr<CBaseEvent> event) override { note("done"); }
    bool waitCount(size_t n) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, 5s, [&] { return entries.size() >= n; });
    }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> l(m);
        return entries;
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> entries;
    std::vector<std::thread::id> threads;
};

// Blocks jobs until released, one at a time or all.
class Gate {
  public:
    void wait() {
        std::unique_lock<std::mutex> l(m);
        ++waiting;
        cv.notify_all();
        cv.wait(l, [&] { return tickets > 0; });
        --tickets;
        --waiting;
    }
    void release(int n) {
        std::lock_guard<std::mutex> l(m);
        tickets += n;
        cv.notify_all();
    }
    bool waitWaiting(int n, std::chrono::milliseconds limit = 5s) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, limit, [&] { return waiting >= n; });
    }
    int waitingNow() {
        std::lock_guard<std::mutex> l(m);
        return waiting;
    }

  private:
    std::mutex m;
    std::condition_variable cv;
    int waiting = 0;
    int tickets = 0;
};

std::string currentThreadName() {
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof(buf));
    return buf;
}

}  // namespace

TEST(CWorkerManager, ChainRunsInOrderOnOneThreadWithEventDoneBeforeNext) {
    CapturedLog log;
    CWorkerManager pool;
    Journal journal;
    auto first = std::make_shared<JobEvent>([&] { journal.note("job1"); }, &journal);
    auto second = std::make_shared<JobEvent>([&] { journal.note("job2"); }, &journal, kJobTypeOther);
    auto third = std::make_shared<JobEvent>([&] { journal.note("job3:" + currentThreadName()); }, &journal);
    first->setNextEvent(second);
    second->setNextEvent(third);

    EXPECT_TRUE(pool.run(first, EVENT_RUN_ASYNC));
    ASSERT_TRUE(journal.waitCount(6));
    EXPECT_EQ(journal.snapshot(),
              (std::vector<std::string>{"job1", "done", "job2", "done", "job3:JobWorker", "done"}));
    for (auto id : journal.threads) {
        EXPECT_EQ(id, journal.threads.front());
    }
    EXPECT_NE(journal.threads.front(), std::this_thread::get_id());
    ASSERT_TRUE(log.waitFor("CWorkerManager::process class:", 6));
    EXPECT_EQ(log.count("CWorkerManager::process class:(anonymous namespace)::JobEvent worker(anonymous "
                        "namespace)::JobWorker start"),
              2);
    EXPECT_EQ(log.count("worker(anonymous namespace)::OtherJobWorker start"), 1);
    EXPECT_EQ(log.count("CWorkerManager::process class:(anonymous namespace)::JobEvent end"), 3);
}

TEST(CWorkerManager, EventWithoutWorkerIsSkippedSilentlyAndTheChainGoesOn) {
    CapturedLog log;
    CWorkerManager pool;
    Journal journal;
    class Unserved : public CBaseEvent {
      public:
        explicit Unserved(CEventCreator* c) : CBaseEvent(kUnservedType, c) {}
    };
    auto head = std::make_shared<Unserved>(&journal);
    head->setNextEvent(std::make_shared<JobEvent>([&] { journal.note("after"); }));
    EXPECT_TRUE(pool.run(head, EVENT_RUN_ASYNC));
    ASSERT_TRUE(journal.waitCount(1));
    // No eventDone for the skipped event, no log line naming it.
    EXPECT_EQ(journal.snapshot(), std::vector<std::string>{"after"});
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("Unserved"), std::string::npos) << line;
    }
}

TEST(CWorkerManager, SynchronousModeRunsTheChainOnTheCallersThread) {
    CWorkerManager pool;
    Journal journal;
    auto head = std::make_shared<JobEvent>([&] { journal.note("a"); }, &journal);
    head->setNextEvent(std::make_shared<JobEvent>([&] { journal.note("b"); }, &journal));
    EXPECT_TRUE(pool.run(head, EVENT_RUN_SYNC));
    // Everything is done when run returns.
    EXPECT_EQ(journal.snapshot(), (std::vector<std::string>{"a", "done", "b", "done"}));
    for (auto id : journal.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(CWorkerManager, UnknownRunModeIsRefused) {
    CapturedLog log;
    CWorkerManager pool;
    std::atomic<bool> ran{false};
    auto ev = std::make_shared<JobEvent>([&] { ran = true; });
    EXPECT_FALSE(pool.run(ev, static_cast<EEventRunMode>(2)));
    EXPECT_TRUE(log.contains("CWorkerManager worker 100 exists"));
    EXPECT_FALSE(ran);
}

TEST(CWorkerManager, FortyJobsRunAtOnceAndTheFortyFirstWaitsForAFreeThread) {
    CWorkerManager pool;
    Gate gate;
    std::atomic<int> started{0};
    for (size_t i = 0; i < CWorkerManager::kThreadCount + 1; ++i) {
        pool.run(std::make_shared<JobEvent>([&] {
                     ++started;
                     gate.wait();
                 }),
                 EVENT_RUN_ASYNC);
    }
    ASSERT_TRUE(gate.waitWaiting(static_cast<int>(CWorkerManager::kThreadCount)));
    // Give the 41st a chance it must not take.
    EXPECT_FALSE(gate.waitWaiting(static_cast<int>(CWorkerManager::kThreadCount) + 1, 50ms));
    EXPECT_EQ(started, static_cast<int>(CWorkerManager::kThreadCount));

    gate.release(1);
    // One finishes, its thread takes the 41st.
    ASSERT_TRUE(gate.waitWaiting(static_cast<int>(CWorkerManager::kThreadCount)));
    for (int i = 0; i < 1000 && started < static_cast<int>(CWorkerManager::kThreadCount) + 1; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(started, static_cast<int>(CWorkerManager::kThreadCount) + 1);
    gate.release(static_cast<int>(CWorkerManager::kThreadCount));
}

TEST(CWorkerManager, ThrowingPoolJobIsLoggedStopsItsChainAndThePoolGoesOn) {
    CapturedLog log;
    CWorkerManager pool;
    Journal journal;
    auto failing =
        std::make_shared<JobEvent>([] { throw std::runtime_error("flash erase failed"); }, &journal);
    failing->setNextEvent(std::make_shared<JobEvent>([&] { journal.note("must not run"); }, &journal));
    EXPECT_TRUE(pool.run(failing, EVENT_RUN_ASYNC));
    ASSERT_TRUE(log.waitFor("failed: flash erase failed"));
    EXPECT_TRUE(log.contains(
        "CWorkerManager::process class:(anonymous namespace)::JobEvent failed: flash erase failed"));

    // The pool still serves jobs; every one of the 40 threads is still alive.
    Gate gate;
    for (size_t i = 0; i < CWorkerManager::kThreadCount; ++i) {
        pool.run(std::make_shared<JobEvent>([&] { gate.wait(); }), EVENT_RUN_ASYNC);
    }
    EXPECT_TRUE(gate.waitWaiting(static_cast<int>(CWorkerManager::kThreadCount)));
    gate.release(static_cast<int>(CWorkerManager::kThreadCount));
    // Neither the failing event's eventDone nor the rest of its chain ran.
    EXPECT_TRUE(journal.snapshot().empty());
}

TEST(CWorkerManager, ThrowingSynchronousJobReachesTheCaller) {
    CWorkerManager pool;
    auto failing = std::make_shared<JobEvent>([] { throw std::runtime_error("boom"); });
    EXPECT_THROW(pool.run(failing, EVENT_RUN_SYNC), std::runtime_error);
}

TEST(CWorkerManager, QueuedJobsRunBeforeThePoolEnds) {
    std::atomic<int> done{0};
    {
        CWorkerManager pool;
        Gate gate;
        for (size_t i = 0; i < CWorkerManager::kThreadCount; ++i) {
            pool.run(std::make_shared<JobEvent>([&] {
                         gate.wait();
                         ++done;
                     }),
                     EVENT_RUN_ASYNC);
        }
        ASSERT_TRUE(gate.waitWaiting(static_cast<int>(CWorkerManager::kThreadCount)));
        for (int i = 0; i < 5; ++i) {
            pool.run(std::make_shared<JobEvent>([&] { ++done; }), EVENT_RUN_ASYNC);
        }
        gate.release(static_cast<int>(CWorkerManager::kThreadCount));
    }
    EXPECT_EQ(done, static_cast<int>(CWorkerManager::kThreadCount) + 5);
}

TEST(CWorkerManager, WorkerTableRefusesASecondWorkerForAType) {
    CapturedLog log;
    EXPECT_FALSE(CWorkerManager::registerWorker(kJobType, [] { return std::make_unique<OtherJobWorker>(); }));
    EXPECT_TRUE(log.contains("registerWorker type 100 refused"));
    CWorkerManager pool;
    auto worker = pool.getWoker(std::make_shared<JobEvent>([] {}));
    ASSERT_TRUE(worker);
    EXPECT_EQ(worker->getName(), "JobWorker");
    auto image = pool.getWoker(std::make_shared<CBaseEvent>(APP_EVENT_IMAGE, nullptr));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getName(), "CImageWorker");
    EXPECT_FALSE(pool.getWoker(std::make_shared<CBaseEvent>(kUnservedType, nullptr)));
}

namespace {
class CDeviceStartingLike : public CProcessBase {
  public:
    explicit CDeviceStartingLike(CEventCreator* c) : CProcessBase(c) {}
    void updateProcessInfo() override { threadName = currentThreadName(); }
    std::string threadName;
};
}  // namespace

TEST(CWorkerManager, ProgressOperationsRunThroughProcessInfoWork) {
    CapturedLog log;
    CWorkerManager pool;
    Journal journal;
    auto ev = std::make_shared<CDeviceStartingLike>(&journal);
    EXPECT_TRUE(pool.run(ev, EVENT_RUN_SYNC));
    EXPECT_EQ(journal.snapshot(), std::vector<std::string>{"done"});
    // The thread takes the event's class name, cut to 15 characters.
    EXPECT_EQ(ev->threadName, std::string("(anonymous namespace)::CDeviceStartingLike").substr(0, 15));
    EXPECT_TRUE(log.contains("workerCProcessInfoWork start"));
}
