#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "module/progressInfo/CDeviceBootManger.h"
#include "module/progressInfo/CDeviceStarting.h"
#include "platform/Clock.h"

using namespace std::chrono_literals;

namespace {

struct Pushed {
    uint16_t progress;
    uint16_t status;
    bool queued;
};

}  // namespace

TEST(DeviceStarting, WaitsForWebServerPushesUntilReadyThenCompletes) {
    platform::ManualClock clock;
    platform::setClock(&clock);
    CDeviceBootManger boot;
    std::mutex m;
    std::vector<Pushed> pushed;
    std::vector<bool> workStatus;
    std::atomic<int> looks{0};
    std::atomic<bool> ready{false};
    std::atomic<bool> startedData{false};
    auto& env = CDeviceStarting::environment();
    env = {};
    env.bootManager = [&] { return &boot; };
    env.paramReady = [&] { return ready.load(); };
    env.setStartupWorkStatus = [&](bool on) { workStatus.push_back(on); };
    env.pushBootManager = [&](CDeviceBootManger& b, bool queued) {
        std::lock_guard<std::mutex> lock(m);
        pushed.push_back({b.getDeviceStartupProgress(), b.getDeviceStartupStatus(), queued});
    };
    env.pushStartedData = [&] { startedData = true; };
    env.findProgramPid = [&](const std::string& name) {
        EXPECT_EQ(name, "ijetty");
        ++looks;
        return -1;  // the web server never comes
    };

    std::atomic<bool> done{false};
    std::thread t([&] {
        CDeviceStarting task;
        task.updateProcessInfo();
        done = true;
    });
    auto pushes = [&] {
        std::lock_guard<std::mutex> lock(m);
        return pushed.size();
    };
    // 17 looks with 16 one-second pauses, then the first (queued) push.
    while (pushes() == 0) {
        clock.advance(1s);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(looks, 17);
    boot.setDeviceStartupStepInfo(DEVICE_STARTUP_STEP_LOAD_PARAM, startupStatus::kRunning);
    while (pushes() < 4) {
        clock.advance(1s);
        std::this_thread::sleep_for(1ms);
    }
    ready = true;
    while (!done) {
        clock.advance(1s);
        std::this_thread::sleep_for(1ms);
    }
    t.join();
    platform::setClock(nullptr);
    env = {};

    std::lock_guard<std::mutex> lock(m);
    ASSERT_GE(pushed.size(), 5u);
    EXPECT_TRUE(pushed.front().queued);
    EXPECT_EQ(pushed.front().progress, 0);
    EXPECT_EQ(pushed.front().status, 255);
    // Rising while the task runs, then 10000 with the start-up done.
    for (size_t i = 1; i + 1 < pushed.size(); ++i) {
        EXPECT_FALSE(pushed[i].queued);
        EXPECT_LE(pushed[i - 1].progress, pushed[i].progress);
        EXPECT_LT(pushed[i].progress, 10000);
    }
    EXPECT_EQ(pushed.back().progress, 10000);
    EXPECT_EQ(pushed.back().status, 0);
    EXPECT_TRUE(startedData);
    EXPECT_EQ(workStatus, (std::vector<bool>{true, false}));
}
