#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <pthread.h>
#include <stdexcept>

#include "runtime/thread/IBaseThread.h"
#include "support/CapturedLog.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kWaitLimit = 5s;

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = kWaitLimit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

namespace threadtest {

// Counts its hooks; each pass waits on the wake-up condition so a stop request ends it at once.
class CountingThread : public IBaseThread {
  public:
    explicit CountingThread(const std::string& name = "CountingThread") : IBaseThread(name) {}
    ~CountingThread() override { notifyAndWaitThreadStop(); }

    std::atomic<int> preRuns{0};
    std::atomic<int> passes{0};
    std::atomic<int> exits{0};
    std::atomic<bool> throwOnce{false};
    std::string platformName;

  protected:
    void preRun() override {
        char buf[32] = {};
        pthread_getname_np(pthread_self(), buf, sizeof(buf));
        platformName = buf;
        ++preRuns;
    }
    void ThreadRun() override {
        ++passes;
        if (throwOnce.exchange(false)) {
            throw std::runtime_error("pass failed");
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wakeCondition.wait_for(lock, 2ms, [this] { return !threadIsRunning(); });
    }
    void onThreadExit() override { ++exits; }
};

// A pass that ignores the wake-up condition and ends only when the test opens its gate.
class GatedThread : public IBaseThread {
  public:
    GatedThread() : IBaseThread("GatedThread") {}
    ~GatedThread() override {
        notifyThreadStop();
        open();
        waitThreadStop();
    }
    void open() {
        std::lock_guard<std::mutex> l(gateMutex);
        gateOpen = true;
        gate.notify_all();
    }
    std::atomic<int> passes{0};
    std::atomic<bool> inPass{false};

  protected:
    void ThreadRun() override {
        ++passes;
        inPass = true;
        std::unique_lock<std::mutex> l(gateMutex);
        gate.wait(l, [this] { return gateOpen; });
        gateOpen = false;
        inPass = false;
    }

  private:
    std::mutex gateMutex;
    std::condition_variable gate;
    bool gateOpen = false;
};

}  // namespace threadtest

using threadtest::CountingThread;
using threadtest::GatedThread;

TEST(IBaseThread, LifeCycleRunsHooksInOrderAndReturnsToIdle) {
    CapturedLog log;
    CountingThread t;
    EXPECT_FALSE(t.threadIsRunning());
    EXPECT_TRUE(t.threadIsFinished());

    t.startThread();
    EXPECT_TRUE(t.threadIsRunning());
    ASSERT_TRUE(eventually([&] { return t.passes > 2; }));
    EXPECT_FALSE(t.threadIsFinished());
    EXPECT_EQ(t.preRuns, 1);
    EXPECT_TRUE(log.contains("Thread start . threadtest::CountingThread"));
    EXPECT_TRUE(log.contains("thread ready started CountingThread"));

    t.notifyAndWaitThreadStop();
    EXPECT_FALSE(t.threadIsRunning());
    EXPECT_TRUE(t.threadIsFinished());
    EXPECT_EQ(t.exits, 1);

    // Idle again: it can be started anew.
    int before = t.passes;
    t.startThread();
    ASSERT_TRUE(eventually([&] { return t.passes > before; }));
    EXPECT_EQ(t.preRuns, 2);
    t.notifyAndWaitThreadStop();
    EXPECT_EQ(t.exits, 2);
}

TEST(IBaseThread, SecondStartOnlyLogs) {
    CapturedLog log;
    CountingThread t;
    t.startThread();
    t.startThread();
    EXPECT_EQ(log.count("Thread is already running. threadtest::CountingThread"), 1);
    EXPECT_EQ(log.count("Thread start ."), 1);
    t.notifyAndWaitThreadStop();
    EXPECT_EQ(t.preRuns, 1);
}

TEST(IBaseThread, StartWhileOldBodyStillInPassKeepsOldBodyLooping) {
    CapturedLog log;
    GatedThread t;
    t.startThread();
    ASSERT_TRUE(eventually([&] { return t.inPass.load(); }));
    t.notifyThreadStop();
    t.startThread();
    EXPECT_TRUE(log.contains("Thread threadtest::GatedThread still running. Call quit() first."));
    // Running is set again, so the old body goes on to another pass.
    t.open();
    ASSERT_TRUE(eventually([&] { return t.passes >= 2; }));
    EXPECT_EQ(log.count("thread ready started GatedThread"), 1);
}

TEST(IBaseThread, StartAfterBodyEndedWithoutJoinRunsNothingUntilWaited) {
    CapturedLog log;
    CountingThread t;
    t.startThread();
    ASSERT_TRUE(eventually([&] { return t.passes > 0; }));
    t.notifyThreadStop();
    ASSERT_TRUE(eventually([&] { return t.threadIsFinished(); }));
    int passes = t.passes;

    t.startThread();
    EXPECT_TRUE(log.contains("Thread threadtest::CountingThread still running. Call quit() first."));
    EXPECT_EQ(t.passes, passes);
    EXPECT_EQ(t.preRuns, 1);

    t.waitThreadStop();
    t.startThread();
    ASSERT_TRUE(eventually([&] { return t.passes > passes; }));
    EXPECT_EQ(t.preRuns, 2);
}

TEST(IBaseThread, StopOfNeverStartedThreadReturnsAtOnce) {
    CountingThread t;
    t.notifyAndWaitThreadStop();
    EXPECT_FALSE(t.threadIsRunning());
    EXPECT_EQ(t.preRuns, 0);
    EXPECT_EQ(t.exits, 0);
}

TEST(IBaseThread, LongNameIsCutForThePlatformOnly) {
    CapturedLog log;
    CountingThread t("CCentralControlScheduledTasksThread");
    t.startThread();
    ASSERT_TRUE(eventually([&] { return t.passes > 0; }));
    t.notifyAndWaitThreadStop();
    EXPECT_EQ(t.platformName, "CCentralControl");
    EXPECT_TRUE(log.contains("thread ready started CCentralControlScheduledTasksThread"));
}

TEST(IBaseThread, ThrowingPassIsLoggedAndTheThreadGoesOn) {
    CapturedLog log;
    CountingThread t;
    t.throwOnce = true;
    t.startThread();
    ASSERT_TRUE(eventually([&] { return t.passes > 3; }));
    EXPECT_TRUE(t.threadIsRunning());
    EXPECT_TRUE(log.contains("thread CountingThread ThreadRun threw: pass failed"));
    t.notifyAndWaitThreadStop();
    EXPECT_EQ(t.exits, 1);
}
