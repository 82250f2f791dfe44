#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CStartupBoardGate.h"
#include "module/base/simulator/startup/CDeviceStartup.h"
#include "module/base/simulator/startup/CParamInitWorker.h"
#include "module/progressInfo/CDeviceBootManger.h"
#include "module/progressInfo/CDeviceStarting.h"
#include "platform/Clock.h"
#include "runtime/app/CCenterManager.h"
#include "support/TempDeviceRoot.h"
#include "utils/config/CConfigure.h"

using namespace std::chrono_literals;

namespace {

// Threads of the sequence may still sleep on the clock after the test: it lives forever.
platform::ManualClock& chainClock() {
    static auto* clock = new platform::ManualClock();
    return *clock;
}

struct Pushed {
    uint8_t step;
    uint16_t progress;
    uint16_t startupStatus;
    bool ready;
};

}  // namespace

// The whole start on a chassis whose back board never answers: the main loop's step 1, the
// tick's steps 2 and 3, the sweeps' steps 4 and 5, the parameter initialisation on the worker
// pool, and the progress task pushing until the parameters are ready and then 100 %.
TEST(StartupChain, FromParameterLoadToCompleteProgress) {
    TempDeviceRoot root;
    CCenterManager::getInstance();  // the worker pool the sequence queues its events on
    platform::setClock(&chainClock());
    struct RestoreClock {
        ~RestoreClock() {
            CDeviceStarting::environment() = {};
            CParamInitWorker::environment() = {};
            platform::setClock(nullptr);
        }
    } restore;

    auto helper = std::make_unique<CDeviceSimulatorHelper>(nullptr, CConfigure().getSaveProcessorParamPath());
    CDeviceBootManger* boot = helper->getDeviceBootManger();
    deviceStartup::install(*helper, nullptr);

    std::mutex pushedMutex;
    std::vector<Pushed> pushed;
    CDeviceStarting::environment().pushBootManager = [&](CDeviceBootManger& b, bool) {
        std::lock_guard<std::mutex> lock(pushedMutex);
        pushed.push_back({b.getDeviceStartupStep(), b.getDeviceStartupProgress(), b.getDeviceStartupStatus(),
                          helper->GetDeviceParamReady()});
    };
    CDeviceStarting::environment().findProgramPid = [](const std::string&) { return 1; };
    auto complete = [&] {
        std::lock_guard<std::mutex> lock(pushedMutex);
        return !pushed.empty() && pushed.back().progress == kStartupProgressComplete &&
               pushed.back().startupStatus == startupStatus::kDone;
    };

    deviceStartup::loadParamsAndStartProgress(*helper);
    EXPECT_EQ(boot->getDeviceStartupStep(), DEVICE_STARTUP_STEP_LOAD_PARAM);

    CStartupBoardGate* gate = helper->getStartupBoardGate();
    const CStartupBoardGate::Sweep fullSweep(CStartupBoardGate::kFullSweepFrames);
    for (int second = 0; second < 600 && !complete(); ++second) {
        helper->DetectFpgaBoardInfo();
        gate->Frame0AUpdateData(fullSweep);
        chainClock().advanceInSteps(1s, 100ms);
    }
    ASSERT_TRUE(complete());
    EXPECT_TRUE(helper->GetDeviceParamReady());
    EXPECT_TRUE(helper->getInitThreadFlag()) << "the pool told the device data the initialisation ended";
    EXPECT_FALSE(helper->getDevicesWorkStatus(EDeviceWorkStatus_Startup));

    // The second ready mark of the worker lands while the device data still exist.
    chainClock().advanceInSteps(5s, 100ms);

    std::lock_guard<std::mutex> lock(pushedMutex);
    // Without a back board step 4 fails; the rest goes on and every push before the end came while
    // the parameters were not yet ready, or just as they became so.
    uint8_t highestStep = 0;
    for (size_t i = 0; i + 1 < pushed.size(); ++i) {
        EXPECT_LT(pushed[i].progress, kStartupProgressComplete);
        highestStep = std::max(highestStep, pushed[i].step);
    }
    // The restoration chain (station logos, then background images; no group has an OSD) runs
    // before the parameters are ready, so its steps are seen while the start runs.
    EXPECT_EQ(highestStep, DEVICE_STARTUP_STEP_BACKGROUND);
    EXPECT_GT(pushed.size(), 60u) << "a push every second while the start runs";
    EXPECT_FALSE(pushed.front().ready);
}
