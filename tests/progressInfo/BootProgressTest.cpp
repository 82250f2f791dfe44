#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "module/progressInfo/CDeviceBootManger.h"
#include "module/progressInfo/StartupProgressCycles.h"
#include "platform/Clock.h"

using namespace std::chrono_literals;

namespace {

class ManualClockFixture : public ::testing::Test {
  protected:
    void SetUp() override { platform::setClock(&m_clock); }
    void TearDown() override { platform::setClock(nullptr); }
    // Lets one waiter of the boot manager run into its one-second wait, then passes that second.
    void passOneSecond() {
        waitForSleeper();
        m_clock.advance(1s);
    }
    void waitForSleeper() {
        for (int i = 0; i < 2000 && m_clock.sleepers() == 0; ++i) {
            std::this_thread::sleep_for(1ms);
        }
    }
    platform::ManualClock m_clock;
};

using BootProgress = ManualClockFixture;

}  // namespace

TEST(BootProgressRule, ApproachesBaseAndRestsNineBelow) {
    // Step 6 running from 0, no further reports.
    std::vector<uint16_t> seen;
    uint16_t p = 0;
    bool changed = true;
    for (int cycle = 0; cycle < 200; ++cycle) {
        p = CDeviceBootManger::nextProgress(p, DEVICE_STARTUP_STEP_IP_CONFIG, startupStatus::kRunning,
                                            changed);
        changed = false;
        seen.push_back(p);
    }
    EXPECT_EQ(std::vector<uint16_t>(seen.begin(), seen.begin() + 5),
              (std::vector<uint16_t>{750, 1425, 2032, 2578, 3070}));
    EXPECT_EQ(seen[68], 7491);
    EXPECT_NE(seen[67], 7491);
    EXPECT_EQ(seen.back(), 7491);

    // Resting points 9 below each base value.
    struct Rest {
        uint8_t step;
        uint16_t rest;
    } rests[] = {{1, 991},  {2, 2491}, {3, 3991}, {4, 5491}, {5, 6991},
                 {6, 7491}, {7, 8991}, {8, 9991}, {10, 9991}};
    for (const auto& r : rests) {
        uint16_t v = 0;
        for (int i = 0; i < 300; ++i) {
            v = CDeviceBootManger::nextProgress(v, r.step, startupStatus::kRunning, false);
        }
        EXPECT_EQ(v, r.rest) << int(r.step);
    }
}

TEST(BootProgressRule, FinishedStepOvershootsOnceThenFallsBackAndUnknownStepKeeps) {
    EXPECT_EQ(CDeviceBootManger::nextProgress(7000, 5, startupStatus::kDone, true), 7150);
    EXPECT_EQ(CDeviceBootManger::nextProgress(7150, 5, startupStatus::kDone, false), 7000);
    // A failed report moves the same way as a done one.
    EXPECT_EQ(CDeviceBootManger::nextProgress(7000, 5, startupStatus::kStepFailed, true), 7150);
    // The overshoot target is capped at 10000.
    EXPECT_EQ(CDeviceBootManger::nextProgress(9000, 7, startupStatus::kDone, true), 9100);
    // A target below the progress is taken at once (steps need not come in order).
    EXPECT_EQ(CDeviceBootManger::nextProgress(9000, 2, startupStatus::kRunning, true), 2500);
    EXPECT_EQ(CDeviceBootManger::nextProgress(1234, 0, startupStatus::kRunning, true), 1234);
    EXPECT_EQ(CDeviceBootManger::nextProgress(1234, 11, startupStatus::kDone, true), 1234);
}

TEST_F(BootProgress, InitialStateAndRepeatedReportWakesOnce) {
    CDeviceBootManger boot;
    EXPECT_EQ(boot.getDeviceStartupStep(), 0);
    EXPECT_EQ(boot.getDeviceStartupStepStatus(), 0);
    EXPECT_EQ(boot.getDeviceStartupStatus(), 255);
    EXPECT_EQ(boot.getDeviceStartupProgress(), 0);

    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_LOAD_PARAM, startupStatus::kRunning);
    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_LOAD_PARAM, startupStatus::kRunning);
    EXPECT_TRUE(boot.waitUtilStartupInfoPush());  // set before the wait: no waiting at all

    // The second, equal report set nothing: the next wait runs into its time-out.
    std::atomic<bool> result{true};
    std::thread waiter([&] { result = boot.waitUtilStartupInfoPush(); });
    passOneSecond();
    waiter.join();
    EXPECT_FALSE(result);
}

TEST_F(BootProgress, ReportDuringWaitWakesTheWaiter) {
    CDeviceBootManger boot;
    std::atomic<bool> result{false};
    std::thread waiter([&] { result = boot.waitUtilStartupInfoPush(); });
    waitForSleeper();
    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_SLOT_CARDS, startupStatus::kDone);
    waiter.join();
    EXPECT_TRUE(result);
}

TEST_F(BootProgress, CyclesPushEverySecondMarkFailureAndEndWhenReady) {
    CDeviceBootManger boot;
    std::vector<uint16_t> pushed;
    std::atomic<bool> ready{false};
    std::mutex pushedMutex;
    auto pushedCount = [&] {
        std::lock_guard<std::mutex> lock(pushedMutex);
        return pushed.size();
    };
    // Waits until the task has pushed n times and sleeps again.
    auto awaitPushes = [&](size_t n) {
        for (int i = 0; i < 5000 && pushedCount() < n; ++i) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(pushedCount(), n);
        waitForSleeper();
    };
    std::thread task([&] {
        runStartupProgressCycles(
            boot, [&] { return ready.load(); },
            [&] {
                std::lock_guard<std::mutex> lock(pushedMutex);
                pushed.push_back(boot.getDeviceStartupProgress());
            });
    });
    waitForSleeper();
    passOneSecond();  // a cycle with no step yet: the progress stays at 0
    awaitPushes(1);
    // Step 4 failing does not fail the start-up; step 3 failing does.
    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_BACK_BOARD, startupStatus::kStepFailed);
    awaitPushes(2);
    EXPECT_EQ(boot.getDeviceStartupStatus(), 255);
    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_BOARD_STATUS, startupStatus::kStepFailed);
    awaitPushes(3);
    EXPECT_EQ(boot.getDeviceStartupStatus(), 257);
    passOneSecond();  // no report: back toward step 3's base value
    awaitPushes(4);
    ready = true;
    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_SLOT_CARDS, startupStatus::kDone);
    task.join();
    EXPECT_EQ(pushed, (std::vector<uint16_t>{0, 700, 1180, 1462, 2165}));
}
