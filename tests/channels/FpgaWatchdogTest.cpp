// The watchdog on the FPGA frames of the raw link, as the running loop wires it: once frames have
// come, the FPGA's silence is reported on the message bus 5 s (of the injected clock) after the
// last one, and not before.
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "ChannelSupport.h"
#include "core/parser/FpgaTimeOutMessage.h"
#include "platform/Clock.h"

using platform::emu::EmulatedFpga;

namespace {

// Marks a point in the bus's delivery order: once it arrives, everything published before it has
// been delivered.
struct SWatchdogTestMarker {};

}  // namespace

template <>
struct SMsgDefaultTopic<SWatchdogTestMarker> {
    static const char* topic() { return "watchdogTestMarker"; }
};

namespace {

void drainBus() {
    std::atomic<bool> seen{false};
    SMsgObj<SWatchdogTestMarker> marker(SMsgObjPriority(1, 1), &seen,
                                        [&](SWatchdogTestMarker&) { seen = true; });
    SelfMessager::subcribeObj<SWatchdogTestMarker>(marker);
    SelfMessager::publish(SMsgDefaultTopic<SWatchdogTestMarker>::topic(), SWatchdogTestMarker{});
    looptest::waitFor([&] { return seen.load(); }, 30000);
    SelfMessager::unSubscribe<SWatchdogTestMarker>(marker);
}

}  // namespace

TEST_F(ServiceLoop, SilentFpgaIsReportedFiveSecondsAfterItsLastRawFrame) {
    // Never destroyed: the parser's timer thread lives as long as the process and may still be
    // waiting on this clock when the test has put the real one back.
    static platform::ManualClock& clock = *new platform::ManualClock;
    platform::setClock(&clock);
    struct RestoreClock {
        ~RestoreClock() {
            platform::setClock(nullptr);
            // Lets a wait still running on the manual clock end.
            clock.advance(std::chrono::seconds(1));
        }
    } restore;

    std::mutex mutex;
    std::vector<platform::IClock::SteadyTime> reports;
    SMsgObj<Msg::SFrame0aTimeOut> watcher(SMsgObjPriority(1, 1), &reports, [&](Msg::SFrame0aTimeOut&) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(clock.now());
    });
    SelfMessager::subcribeObj<Msg::SFrame0aTimeOut>(watcher);
    auto reportsAfter = [&](platform::IClock::SteadyTime t) {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (auto r : reports) {
            n += r > t ? 1 : 0;
        }
        return n;
    };

    // One frame from the FPGA over the raw link (a status report of an empty slot).
    EmulatedFpga::instance().answerOnRaw(
        EmulatedFpga::buildFrame(2, 0x80, 0, {0x7a, 0x01, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(looptest::waitFor([] { return !SeenFrames::instance().of("7a").empty(); }));
    // Whatever an earlier arming may have reported is behind us now.
    drainBus();
    const auto lastFrame = clock.now();

    clock.advanceInSteps(std::chrono::milliseconds(4800), std::chrono::milliseconds(200));
    drainBus();
    EXPECT_EQ(reportsAfter(lastFrame), 0u) << "reported before 5 s of silence";

    clock.advanceInSteps(std::chrono::milliseconds(400), std::chrono::milliseconds(200));
    EXPECT_TRUE(looptest::waitFor([&] { return reportsAfter(lastFrame) >= 1; }, 30000))
        << "5 s of silence were never reported";

    SelfMessager::unSubscribe<Msg::SFrame0aTimeOut>(watcher);
}
