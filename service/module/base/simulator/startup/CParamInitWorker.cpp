#include "module/base/simulator/startup/CParamInitWorker.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "module/og/COutputGroup.h"
#include "module/og/backgroundImage/CBackgroundImageProcess.h"
#include "module/og/osd/COsdEvent.h"
#include "module/og/osd/COsdImageEvent.h"
#include "module/og/osd/COutputGroupOsd.h"
#include "module/og/osd/COutputGroupOsdPicture.h"
#include "module/progressInfo/CDeviceBootManger.h"
#include "module/subBoard/IO/input/CStationLogoEvent.h"
#include "platform/Clock.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/app/CMiscUtils.h"
#include "runtime/worker/CWorkerManager.h"

namespace {

// The short-lived threads the start-up leaves behind (the second ready mark, the output watcher):
// tracked so that the service's stop ends and joins them before the objects they use go.
std::mutex g_taskMutex;
std::condition_variable g_taskCv;
bool g_tasksStopping = false;

struct STask {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

// Never destroyed: a task still running when the process ends without a stop must not make the
// exit terminate on a joinable thread.
std::vector<STask>& tasksLocked() {
    static auto* tasks = new std::vector<STask>();
    return *tasks;
}

void startBackgroundTask(std::function<void()> body) {
    std::lock_guard<std::mutex> lock(g_taskMutex);
    if (g_tasksStopping) {
        return;
    }
    auto& tasks = tasksLocked();
    // Finished tasks are joined as new ones come, so the list stays short.
    for (auto it = tasks.begin(); it != tasks.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = tasks.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    tasks.push_back(STask{std::thread([body = std::move(body), done] {
                              body();
                              done->store(true);
                          }),
                          done});
}

}  // namespace

bool CParamInitWorker::pauseUnlessStopping(std::chrono::nanoseconds pause) {
    std::unique_lock<std::mutex> lock(g_taskMutex);
    return !platform::clock().waitFor(g_taskCv, lock, pause, [] { return g_tasksStopping; });
}

void CParamInitWorker::stopBackgroundTasks() {
    std::vector<STask> tasks;
    {
        std::lock_guard<std::mutex> lock(g_taskMutex);
        g_tasksStopping = true;
        tasks.swap(tasksLocked());
    }
    g_taskCv.notify_all();
    for (auto& t : tasks) {
        if (t.thread.joinable()) {
            t.thread.join();
        }
    }
    // The stop is final: a start-up still under way starts no new task after it.
}

namespace {

const CWorkerRegistrar<CParamInitWorker> s_paramInitWorker(APP_EVENT_PARAM_INIT);

void call(const std::function<void()>& f) {
    if (f) {
        f();
    }
}

}  // namespace

CParamInitWorker::SEnvironment& CParamInitWorker::environment() {
    static SEnvironment env;
    return env;
}

std::shared_ptr<CBaseEvent> CParamInitWorker::chainEvents(
    const std::vector<std::shared_ptr<CBaseEvent>>& events) {
    std::shared_ptr<CBaseEvent> first;
    std::shared_ptr<CBaseEvent> previous;
    for (const auto& e : events) {
        if (!e) {
            continue;
        }
        if (previous) {
            previous->setNextEvent(e);
        } else {
            first = e;
        }
        previous = e;
    }
    return first;
}

std::vector<std::shared_ptr<CBaseEvent>> CParamInitWorker::initStationLogoEvents() {
    return {std::make_shared<CStationLogoEvent>(CStationLogoEvent::kOpPowerOn, 0, tagSInterface{}, nullptr)};
}

std::vector<std::shared_ptr<CBaseEvent>> CParamInitWorker::initOsdEvents(
    const std::vector<std::shared_ptr<COutputGroup>>& groups) {
    std::vector<std::shared_ptr<CBaseEvent>> events;
    for (const auto& group : groups) {
        if (!group) {
            continue;
        }
        // A group's picture OSDs are restored in preference to its text OSDs.
        const std::set<SOsdId> pictures = group->getOsdPic()->getEnabledOsd(COutputGroupOsdSet::kTypePicture);
        if (!pictures.empty()) {
            events.push_back(std::make_shared<COsdImageEvent>(
                std::string(), std::string(), COsdImageEvent::kOpPowerOn, tagSOsdRefreshCtrl{},
                group->getOutputGroupIdx(), *pictures.begin()));
            continue;
        }
        const std::set<SOsdId> texts = group->getOsd()->getEnabledOsd(COutputGroupOsdSet::kTypeText);
        if (!texts.empty()) {
            events.push_back(std::make_shared<COsdEvent>(COsdEvent::kOpPowerOn, group->getOutputGroupIdx(),
                                                         *texts.begin()));
        }
    }
    return events;
}

std::vector<std::shared_ptr<CBaseEvent>> CParamInitWorker::initBkgEvent(
    const std::vector<std::shared_ptr<COutputGroup>>& groups) {
    auto event = std::make_shared<CBackgroundImageProcess>(groups);
    event->setOperate(EImageOperate_Apply);
    return {event};
}

std::vector<std::shared_ptr<CBaseEvent>> CParamInitWorker::initEvents(
    const std::vector<std::shared_ptr<COutputGroup>>& groups, CEventCreator* /*creator*/) {
    std::vector<std::shared_ptr<CBaseEvent>> events = initStationLogoEvents();
    for (auto& e : initOsdEvents(groups)) {
        events.push_back(std::move(e));
    }
    for (auto& e : initBkgEvent(groups)) {
        events.push_back(std::move(e));
    }
    spdlog::info("CParamInitWorker::initEvents events {}", events.size());
    return events;
}

void CParamInitWorker::SendParamToFpgaPowerOn() {
    const SEnvironment& env = environment();
    call(env.sendInvalidFrames);
    platform::clock().sleepFor(kPushPause);
    call(env.sendPowerOnParams);
    platform::clock().sleepFor(kPushPause);
}

void CParamInitWorker::process(std::shared_ptr<CBaseEvent> event) {
    SEnvironment env = environment();
    CMiscUtils::setThreadName(getName());
    CDeviceBootManger* boot = env.bootManager ? env.bootManager() : nullptr;
    auto report = [&](EDeviceStartupStep step, uint16_t status) {
        if (boot != nullptr) {
            boot->setDeviceStartupStepInfo(step, status);
        }
    };

    spdlog::info("waitConfigIPAddress begin");
    report(DEVICE_STARTUP_STEP_IP_CONFIG, startupStatus::kRunning);
    bool configured = env.waitConfigIPAddress ? env.waitConfigIPAddress() : true;
    report(DEVICE_STARTUP_STEP_IP_CONFIG, configured ? startupStatus::kDone : startupStatus::kStepFailed);
    spdlog::info("waitConfigIPAddress end");

    call(env.updateStorageFigures);
    call(env.refreshOutputGroups);

    report(DEVICE_STARTUP_STEP_PARAM_TO_FPGA, startupStatus::kRunning);
    SendParamToFpgaPowerOn();
    report(DEVICE_STARTUP_STEP_PARAM_TO_FPGA, startupStatus::kDone);

    call(env.startThreadAfterLoadParam);
    call(env.audioAndCentralControlPowerOn);
    call(env.sendHotStandby);
    platform::clock().sleepFor(kBeforeEventsPause);

    auto started = platform::clock().now();
    std::vector<std::shared_ptr<CBaseEvent>> events =
        env.initEvents ? env.initEvents() : std::vector<std::shared_ptr<CBaseEvent>>{};
    spdlog::info("initEvents size {}", events.size());
    if (auto first = chainEvents(events)) {
        CWorkerManager* workers = CCenterManager::getInstance().getWorkerManager();
        try {
            if (workers != nullptr) {
                workers->run(first, EVENT_RUN_SYNC);
            }
        } catch (const std::exception& e) {
            spdlog::error("CParamInitWorker::process event chain failed: {}", e.what());
        }
    }
    auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(platform::clock().now() - started);
    spdlog::info("CParamInitWorker::process initEvents duration={}", duration.count());

    call(env.paramInitEndPowerOn);
    if (env.setDeviceParamReady) {
        // Marked once more a little later, after anything the closing frames set off.
        auto setReady = env.setDeviceParamReady;
        startBackgroundTask([setReady] {
            try {
                if (pauseUnlessStopping(kReadyAgainPause)) {
                    setReady(true);
                }
            } catch (const std::exception& e) {
                spdlog::error("parameter ready mark failed: {}", e.what());
            }
        });
        env.setDeviceParamReady(true);
    }

    if (!(env.hotStandbyEnabled && env.hotStandbyEnabled())) {
        auto groups = env.outputGroupLayers ? env.outputGroupLayers() : std::vector<SGroupLayers>{};
        SignalLookup signal = env.layerSignal;
        auto release = env.releaseOutputPorts;
        startBackgroundTask([groups, signal, release] {
            try {
                runOutputWatcher(groups, signal, release);
            } catch (const std::exception& e) {
                spdlog::error("output watcher failed: {}", e.what());
            }
        });
    }
    call(env.startServices);
}

void CParamInitWorker::runOutputWatcher(const std::vector<SGroupLayers>& groups, const SignalLookup& signal,
                                        const std::function<void()>& release) {
    auto start = platform::clock().now();
    bool ready = groups.empty();
    while (!ready) {
        bool allPassed = true;
        for (const auto& group : groups) {
            spdlog::info("og_check is {}", group.groupIndex);
            bool groupPassed = true;
            for (const auto& layer : group.layers) {
                spdlog::info("og_check layer info slot is {} port is {}", layer.slot, layer.port);
                std::optional<SPortSignal> port = signal ? signal(layer) : std::nullopt;
                if (!port.has_value()) {
                    continue;  // a board or port that is not present never holds the outputs back
                }
                spdlog::info("og_check idx is {}", port->chipPort);
                if (platform::clock().now() - start > kWatcherTimeout) {
                    spdlog::info("og layer info is timeout");
                    call(release);
                    return;
                }
                if (!port->signal) {
                    spdlog::info("og_check is not connect ");
                    groupPassed = false;
                    break;
                }
            }
            if (!groupPassed) {
                allPassed = false;
                break;
            }
        }
        if (allPassed) {
            ready = true;
            break;
        }
        spdlog::info("og_check is not ready, sleep 100ms");
        if (!pauseUnlessStopping(kWatcherPassPause)) {
            return;
        }
    }
    if (!pauseUnlessStopping(kReleasePause)) {
        return;
    }
    call(release);
    spdlog::info("og layer info isReady");
}
