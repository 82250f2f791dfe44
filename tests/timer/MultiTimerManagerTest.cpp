#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Clock.h"
#include "runtime/timer/MultiTimerManager.h"
#include "support/CapturedLog.h"

namespace {

using namespace std::chrono_literals;

class MultiTimerTest : public ::testing::Test {
  protected:
    static constexpr MultiTimerType kKind = 1;
    static constexpr MultiTimerType kOtherKind = 2;

    void SetUp() override { platform::setClock(&clock); }
    void TearDown() override {
        mgr.StopTimer(kKind);
        mgr.StopTimer(kOtherKind);
        platform::setClock(nullptr);
    }
    // Waits for the worker's passes to bring the count to n.
    bool reaches(int n, std::chrono::milliseconds limit = 2s) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (calls < n) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // A few worker passes with the clock standing still.
    void letWorkerPass() { std::this_thread::sleep_for(MultiTimerManager::kPassPause * 3); }

    platform::ManualClock clock;
    MultiTimerManager& mgr = MultiTimerManager::GetInstance();
    std::atomic<int> calls{0};
};

}  // namespace

TEST_F(MultiTimerTest, RepeatingCountdownStepsEverySecondAndStartsAgainAtTheEnd) {
    mgr.StartTimer(
        kKind, 30000, 0, [&] { ++calls; }, true);
    EXPECT_TRUE(mgr.IsRunning(kKind));
    letWorkerPass();
    EXPECT_EQ(calls, 0);  // not called at start
    for (int second = 1; second <= 30; ++second) {
        clock.advance(1000ms);
        ASSERT_TRUE(reaches(second)) << "second " << second;
    }
    letWorkerPass();
    EXPECT_EQ(calls, 30);
    // The countdown started again at 30 s.
    EXPECT_TRUE(mgr.IsRunning(kKind));
    EXPECT_EQ(mgr.GetElapsedTime(kKind), 0u);
    clock.advance(1000ms);
    ASSERT_TRUE(reaches(31));
    EXPECT_EQ(mgr.GetElapsedTime(kKind), 1000u);
}

TEST_F(MultiTimerTest, CountdownWithoutTotalStepsUntilStopped) {
    mgr.StartTimer(
        kKind, 0, 500, [&] { ++calls; }, false);
    clock.advance(500ms);
    ASSERT_TRUE(reaches(1));
    clock.advance(500ms);
    ASSERT_TRUE(reaches(2));
    mgr.StopTimer(kKind);
    EXPECT_FALSE(mgr.IsRunning(kKind));
    EXPECT_EQ(mgr.GetElapsedTime(kKind), 0u);
    clock.advance(5000ms);
    letWorkerPass();
    EXPECT_EQ(calls, 2);
}

TEST_F(MultiTimerTest, FinishImmediatelyCallsAtOnceAndTheWorkerEndsTheCountdown) {
    CapturedLog log;
    std::thread::id firstCaller;
    mgr.StartTimer(
        kKind, 10000, 1000,
        [&] {
            if (calls == 0) {
                firstCaller = std::this_thread::get_id();
            }
            ++calls;
        },
        false);
    clock.advance(200ms);
    mgr.FinishImmediately(kKind);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(firstCaller, std::this_thread::get_id());
    EXPECT_TRUE(log.contains("[Timer] Progress set to 100%: 1"));
    ASSERT_TRUE(reaches(2));
    for (int i = 0; i < 200 && mgr.IsRunning(kKind); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(mgr.IsRunning(kKind));
    // On a kind that is not running nothing happens.
    mgr.FinishImmediately(kKind);
    EXPECT_EQ(calls, 2);
}

TEST_F(MultiTimerTest, CallbacksMayUseTheManagerAndAFailingOneIsLogged) {
    CapturedLog log;
    std::atomic<uint64_t> seenElapsed{0};
    mgr.StartTimer(
        kOtherKind, 3000, 1000, [&] { throw std::runtime_error("carousel step failed"); }, false);
    mgr.StartTimer(
        kKind, 0, 1000,
        [&] {
            seenElapsed = mgr.GetElapsedTime(kKind);
            ++calls;
            mgr.StopTimer(kKind);
        },
        false);
    clock.advance(1000ms);
    ASSERT_TRUE(reaches(1));
    EXPECT_EQ(seenElapsed, 1000u);
    EXPECT_FALSE(mgr.IsRunning(kKind));
    EXPECT_TRUE(log.waitFor("threw: carousel step failed"));
    // The worker goes on serving the other countdown to its end.
    clock.advance(2000ms);
    for (int i = 0; i < 500 && mgr.IsRunning(kOtherKind); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(mgr.IsRunning(kOtherKind));
}
