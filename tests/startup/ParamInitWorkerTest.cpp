#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "module/base/simulator/startup/CParamInitWorker.h"
#include "module/progressInfo/CDeviceBootManger.h"
#include "platform/Clock.h"
#include "runtime/worker/CWorkerManager.h"

using namespace std::chrono_literals;

namespace {

// Detached threads of the worker may still sleep on the clock after a test: it lives forever.
platform::ManualClock& testClock() {
    static auto* clock = new platform::ManualClock();
    return *clock;
}

class Recorder {
  public:
    void add(const std::string& s) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(s);
    }
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// An event of the restoration chain that reports its start-up step.
class StepEvent : public CBaseEvent {
  public:
    StepEvent(Recorder& r, std::string name)
        : CBaseEvent(APP_EVENT_OSD, nullptr), recorder(r), name(std::move(name)) {}
    Recorder& recorder;
    std::string name;
};

class StepEventWorker : public CWorker {
  public:
    StepEventWorker() : CWorker("StepEventWorker") {}
    void process(std::shared_ptr<CBaseEvent> event) override {
        auto* e = static_cast<StepEvent*>(event.get());
        e->recorder.add(e->name);
    }
};
const CWorkerRegistrar<StepEventWorker> s_stepWorker(APP_EVENT_OSD);

std::atomic<int>& readyMarks() {
    static std::atomic<int> marks{0};
    return marks;
}

class ParamInit : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setClock(&testClock());
        auto& env = CParamInitWorker::environment();
        env = {};
        env.bootManager = [this] { return &m_boot; };
        env.waitConfigIPAddress = [this] {
            m_rec.add("network");
            return m_networkOk;
        };
        env.updateStorageFigures = [this] { m_rec.add("storage"); };
        env.refreshOutputGroups = [this] { m_rec.add("groups"); };
        env.sendInvalidFrames = [this] { m_rec.add("invalid"); };
        env.sendPowerOnParams = [this] { m_rec.add("params"); };
        env.audioAndCentralControlPowerOn = [this] { m_rec.add("audio+central"); };
        env.sendHotStandby = [this] { m_rec.add("hotstandby"); };
        env.initEvents = [this] {
            return std::vector<std::shared_ptr<CBaseEvent>>{std::make_shared<StepEvent>(m_rec, "logo"),
                                                            std::make_shared<StepEvent>(m_rec, "background")};
        };
        env.paramInitEndPowerOn = [this] { m_rec.add("end"); };
        readyMarks() = 0;
        // The second mark comes from a detached thread that may outlive the fixture.
        env.setDeviceParamReady = [](bool ready) {
            if (ready) {
                ++readyMarks();
            }
        };
        env.hotStandbyEnabled = [] { return true; };
        env.startServices = [this] { m_rec.add("services"); };
    }
    void TearDown() override {
        // Lets the delayed ready mark of a finished worker land before the next test starts.
        for (int i = 0; i < 5000 && readyMarks().load() == 1; ++i) {
            testClock().advance(100ms);
            std::this_thread::sleep_for(1ms);
        }
        CParamInitWorker::environment() = {};
        platform::setClock(nullptr);
    }
    // Runs the worker on its own thread and moves the clock until it ends.
    void runWorker() {
        std::atomic<bool> done{false};
        std::thread t([&] {
            CParamInitWorker worker;
            worker.process(std::make_shared<CBaseEvent>(APP_EVENT_PARAM_INIT, nullptr));
            done = true;
        });
        while (!done) {
            testClock().advance(100ms);
            std::this_thread::sleep_for(1ms);
        }
        t.join();
    }
    CDeviceBootManger m_boot;
    Recorder m_rec;
    bool m_networkOk = true;
};

}  // namespace

TEST_F(ParamInit, PowerOnSequenceInOrderThenReadyThenServices) {
    auto start = testClock().now();
    runWorker();
    EXPECT_EQ(m_rec.calls(),
              (std::vector<std::string>{"network", "storage", "groups", "invalid", "params", "audio+central",
                                        "hotstandby", "logo", "background", "end", "services"}));
    EXPECT_GE(readyMarks().load(), 1);
    // The parameters are marked ready once more three seconds later.
    for (int i = 0; i < 5000 && readyMarks().load() < 2; ++i) {
        testClock().advance(100ms);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(readyMarks().load(), 2);
    // 1 s after the invalid frames, 1 s after the parameters, 2 s before the chain.
    EXPECT_GE(testClock().now() - start, 4s);
    EXPECT_EQ(m_boot.getDeviceStartupStep(), DEVICE_STARTUP_STEP_PARAM_TO_FPGA);
    EXPECT_EQ(m_boot.getDeviceStartupStepStatus(), startupStatus::kDone);
}

TEST_F(ParamInit, NetworkFailureIsReportedAndTheRestRuns) {
    m_networkOk = false;
    std::pair<int, int> afterNetwork;
    CParamInitWorker::environment().updateStorageFigures = [&] {
        afterNetwork = {m_boot.getDeviceStartupStep(), m_boot.getDeviceStartupStepStatus()};
    };
    runWorker();
    EXPECT_EQ(afterNetwork, (std::pair<int, int>{6, 258}));
    EXPECT_GE(readyMarks().load(), 1);
    EXPECT_EQ(m_rec.calls().back(), "services");
}

TEST(ParamInitChain, EventsAreLinkedInOrder) {
    auto a = std::make_shared<CBaseEvent>(APP_EVENT_STATION_LOGO, nullptr);
    auto b = std::make_shared<CBaseEvent>(APP_EVENT_OSD, nullptr);
    auto c = std::make_shared<CBaseEvent>(APP_EVENT_IMAGE, nullptr);
    EXPECT_EQ(CParamInitWorker::chainEvents({a, nullptr, b, c}), a);
    EXPECT_EQ(a->getNextEvent(), b);
    EXPECT_EQ(b->getNextEvent(), c);
    EXPECT_EQ(c->getNextEvent(), nullptr);
    EXPECT_EQ(CParamInitWorker::chainEvents({}), nullptr);
}

using Port = CParamInitWorker::SPortSignal;

class OutputWatcher : public ::testing::Test {
  protected:
    void SetUp() override { platform::setClock(&testClock()); }
    void TearDown() override { platform::setClock(nullptr); }
    // Runs the watcher, moving the clock in 100 ms steps; returns the time until the release.
    std::chrono::nanoseconds run(const std::vector<CParamInitWorker::SGroupLayers>& groups,
                                 const CParamInitWorker::SignalLookup& signal,
                                 std::function<void(std::chrono::nanoseconds)> onStep = nullptr) {
        std::atomic<bool> released{false};
        auto start = testClock().now();
        platform::IClock::SteadyTime releasedAt{};
        std::thread t([&] {
            CParamInitWorker::runOutputWatcher(groups, signal, [&] {
                releasedAt = testClock().now();
                released = true;
            });
        });
        while (!released) {
            // Step only while the watcher waits for a time still ahead, however slow the machine.
            for (int i = 0; i < 100000 && testClock().blockedSleepers() == 0 && !released; ++i) {
                std::this_thread::sleep_for(100us);
            }
            if (!released) {
                testClock().advance(100ms);
                if (onStep) {
                    onStep(testClock().now() - start);
                }
            }
        }
        t.join();
        return releasedAt - start;
    }
};

TEST_F(OutputWatcher, NoGroupsReleaseAfterThreeSeconds) {
    auto took = run({}, nullptr);
    EXPECT_GE(took, 3s);
    EXPECT_LT(took, 3s + 200ms);
}

TEST_F(OutputWatcher, AbsentBoardDoesNotDelayAndMissingSignalHoldsUntilItComes) {
    CParamInitWorker::SGroupLayers ready{0, {{0x1000, 0}}};
    CParamInitWorker::SGroupLayers absent{1, {{0x1010, 0}}};
    auto signalAll = [](const CParamInitWorker::SLayerSource& l) -> std::optional<Port> {
        if (l.slot == 0x1010) {
            return std::nullopt;
        }
        return Port{l.port, true};
    };
    EXPECT_LT(run({ready, absent}, signalAll), 3s + 200ms);

    std::atomic<bool> signal{false};
    CParamInitWorker::SGroupLayers waiting{2, {{0x1001, 1}}};
    auto lookup = [&](const CParamInitWorker::SLayerSource& l) -> std::optional<Port> {
        return Port{l.port, l.slot == 0x1001 ? signal.load() : true};
    };
    auto took = run({ready, waiting}, lookup, [&](std::chrono::nanoseconds t) {
        if (t >= 5s) {
            signal = true;
        }
    });
    EXPECT_GE(took, 8s);
    EXPECT_LT(took, 9s);
}

TEST_F(OutputWatcher, SignalThatNeverComesReleasesAfterThirtySecondsWithoutPause) {
    CParamInitWorker::SGroupLayers waiting{0, {{0x1001, 1}}};
    auto took = run({waiting}, [](const CParamInitWorker::SLayerSource& l) {
        return std::optional<Port>(Port{l.port, false});
    });
    EXPECT_GT(took, 30s);
    EXPECT_LT(took, 30s + 300ms);
}
