#include "module/progressInfo/CDeviceStarting.h"

#include <atomic>
#include <chrono>

#include <spdlog/spdlog.h>

#include "module/progressInfo/CDeviceBootManger.h"
#include "module/progressInfo/StartupProgressCycles.h"
#include "platform/Clock.h"
#include "utils/file/Cutils.h"

namespace {
constexpr auto kWebServerLookPause = std::chrono::seconds(1);
std::atomic<bool> g_stopRequested{false};
}  // namespace

void CDeviceStarting::requestStop(bool stop) {
    g_stopRequested = stop;
}

bool CDeviceStarting::stopRequested() {
    return g_stopRequested.load();
}

CDeviceStarting::SEnvironment& CDeviceStarting::environment() {
    static SEnvironment env;
    return env;
}

CDeviceStarting::CDeviceStarting(uint16_t value, CEventCreator* creator) : CProcessBase(value, creator) {}

void CDeviceStarting::updateProcessInfo() {
    SEnvironment env = environment();
    CDeviceBootManger* boot = env.bootManager ? env.bootManager() : nullptr;
    if (boot == nullptr) {
        spdlog::error("CDeviceStarting: no boot manager, start-up progress is not reported");
        return;
    }
    // The web interface depends on its server; give it time to come up, then go on regardless.
    auto findPid = env.findProgramPid ? env.findProgramPid
                                      : [](const std::string& n) { return Cutils::findProgramPid(n); };
    for (int look = 1; look <= kWebServerLooks; ++look) {
        if (findPid(kWebServerProcess) > 0 || stopRequested()) {
            break;
        }
        if (look < kWebServerLooks) {
            platform::clock().sleepFor(kWebServerLookPause);
        }
    }

    boot->setDeviceStartupProgress(0);
    boot->setDeviceStartupStatus(startupStatus::kRunning);
    if (env.setStartupWorkStatus) {
        env.setStartupWorkStatus(true);
    }
    auto push = [&](bool queued) {
        if (env.pushBootManager) {
            env.pushBootManager(*boot, queued);
        } else {
            boot->pushDataToHost({}, queued ? UM_Queued : UM_Direct);
        }
    };
    push(true);

    runStartupProgressCycles(
        *boot, [&] { return (env.paramReady && env.paramReady()) || stopRequested(); }, [&] { push(false); });
    if (stopRequested()) {
        spdlog::info("CDeviceStarting: the service ends before the start was complete");
        return;
    }

    if (env.pushStartedData) {
        env.pushStartedData();
    }
    boot->setDeviceStartupProgress(kStartupProgressComplete);
    boot->setDeviceStartupStatus(startupStatus::kDone);
    if (env.setStartupWorkStatus) {
        env.setStartupWorkStatus(false);
    }
    push(false);
    if (env.afterStarted) {
        env.afterStarted();
    }
}
