#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "runtime/timer/CTimer1s.h"
#include "runtime/timer/CTimerThread.h"
#include "support/CapturedLog.h"

namespace {

using namespace std::chrono_literals;

// Records every firing with the clock's time since the recorder was built.
class RecordingTimer : public CTimerThread {
  public:
    explicit RecordingTimer(int basePeriodMs)
        : CTimerThread(basePeriodMs), m_origin(platform::clock().now()) {}
    ~RecordingTimer() override { stopTimerThread(); }

    struct Fire {
        int32_t id;
        std::chrono::milliseconds at;
    };
    std::vector<Fire> fires() {
        std::lock_guard<std::mutex> l(m);
        return m_fires;
    }
    bool waitFires(size_t n, std::chrono::milliseconds limit = 5s) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, limit, [&] { return m_fires.size() >= n; });
    }
    std::function<void(int32_t)> onFire;

  protected:
    void timerEvent(int32_t timerId) override {
        {
            std::lock_guard<std::mutex> l(m);
            m_fires.push_back({timerId, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            platform::clock().now() - m_origin)});
        }
        cv.notify_all();
        if (onFire) {
            onFire(timerId);
        }
    }

  private:
    std::mutex m;
    std::condition_variable cv;
    std::vector<Fire> m_fires;
    platform::IClock::SteadyTime m_origin;
};

// A base period so long that the loop never ticks on its own during a test.
constexpr int kNoBackgroundTickMs = 3600 * 1000;

// Ticks are driven by the test (the loop's own tick is an hour away) on a manual clock.
class ManualTicks : public ::testing::Test {
  protected:
    static constexpr auto kBase = 200ms;

    void SetUp() override { platform::setClock(&clock); }
    void TearDown() override {
        timer.reset();
        platform::setClock(nullptr);
    }
    // Advances one base period and ticks; returns the number of firings so far.
    size_t tick() {
        clock.advance(kBase);
        timer->timerCallback();
        return timer->fires().size();
    }

    platform::ManualClock clock;
    std::unique_ptr<RecordingTimer> timer;
};

}  // namespace

TEST(CTimerThread, TicksEveryTwoHundredMilliseconds) {
    // On the real clock a 200 ms timer fires at every tick of the 200 ms base.
    RecordingTimer timer(CTimerThread::kDefaultBasePeriodMs);
    int32_t id = timer.startTimer(CTimerThread::kDefaultBasePeriodMs);
    ASSERT_TRUE(timer.waitFires(4));
    auto fires = timer.fires();
    // Never faster than the base on average; how late a loaded machine makes a tick is not ours to judge.
    EXPECT_GE(fires[3].at - fires[0].at, 3 * 180ms);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(fires[i].id, id);
    }
}

TEST_F(ManualTicks, ThousandMillisecondTimerFiresOnFirstTickAtLeastOneSecondAfterStart) {
    timer = std::make_unique<RecordingTimer>(kNoBackgroundTickMs);
    int32_t id = timer->startTimer(1000);
    EXPECT_GE(id, 1001);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(tick(), 0u) << "tick " << i;
    }
    EXPECT_EQ(tick(), 1u);
    EXPECT_EQ(timer->fires()[0].at, 1000ms);
    // The next period counts from the tick that fired.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(tick(), 1u);
    }
    EXPECT_EQ(tick(), 2u);

    // Ticks that are late (300 ms apart): the timer fires at 1200 ms, never before 1000 ms.
    int32_t late = timer->startTimer(1000);
    timer->killTimer(id);
    size_t before = timer->fires().size();
    for (int i = 1; i <= 3; ++i) {
        clock.advance(300ms);
        timer->timerCallback();
        EXPECT_EQ(timer->fires().size(), before);
    }
    clock.advance(300ms);
    timer->timerCallback();
    ASSERT_EQ(timer->fires().size(), before + 1);
    EXPECT_EQ(timer->fires().back().id, late);
}

TEST_F(ManualTicks, StoppedTimerStaysSilentAndRestartCountsFromTheRestart) {
    timer = std::make_unique<RecordingTimer>(kNoBackgroundTickMs);
    int32_t id = timer->startTimer(1000);
    timer->stopTimer(id);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tick(), 0u);
    }
    timer->restartTimer(id, 500);
    EXPECT_EQ(tick(), 0u);
    EXPECT_EQ(tick(), 0u);
    EXPECT_EQ(tick(), 1u);
    EXPECT_EQ(timer->fires()[0].at, 2000ms + 600ms);

    // Unknown ids are ignored.
    timer->restartTimer(424242, 200);
    timer->stopTimer(424242);
    EXPECT_EQ(tick(), 1u);
}

TEST_F(ManualTicks, KillTwiceLogsNotFoundAndHandlersMayKillTheirOwnTimer) {
    CapturedLog log;
    timer = std::make_unique<RecordingTimer>(kNoBackgroundTickMs);
    int32_t keep = timer->startTimer(200);
    int32_t once = timer->startTimer(200);
    timer->onFire = [&](int32_t id) {
        if (id == once) {
            timer->killTimer(id);
        }
    };
    EXPECT_EQ(tick(), 2u);
    EXPECT_EQ(tick(), 3u);
    EXPECT_EQ(timer->fires().back().id, keep);
    EXPECT_TRUE(log.contains("CTimerThread/killTimer 1 timerId " + std::to_string(once)));

    EXPECT_EQ(timer->killTimer(once), 0);
    EXPECT_TRUE(log.contains("CTimerThread/killTimer timerId " + std::to_string(once) + " not found"));
    timer.reset();  // its loop thread logs too: it ends before the captured log goes
}

TEST(CTimerThread, IdsAreUniqueAcrossTimerThreads) {
    RecordingTimer a(kNoBackgroundTickMs);
    RecordingTimer b(kNoBackgroundTickMs);
    int32_t a1 = a.startTimer(1000);
    int32_t b1 = b.startTimer(1000);
    int32_t a2 = a.startTimer(1000);
    EXPECT_EQ(b1, a1 + 1);
    EXPECT_EQ(a2, b1 + 1);
}

namespace {

struct CountingReceiver : ITimer1SEvent {
    CountingReceiver(std::vector<std::string>& journal, std::mutex& m, std::string name)
        : journal(journal), m(m), name(std::move(name)) {}
    void Timer1SEvent() override {
        std::lock_guard<std::mutex> l(m);
        journal.push_back(name);
    }
    std::vector<std::string>& journal;
    std::mutex& m;
    std::string name;
};

class Timer1sTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::setClock(&clock); }
    void TearDown() override {
        tick1s.reset();
        platform::setClock(nullptr);
    }
    // Lets one second pass and ticks; the loop's own tick may get there first, so wait for the
    // receivers of that tick.
    void oneSecond(size_t expected) {
        clock.advance(1000ms);
        tick1s->timerCallback();
        for (int i = 0; i < 1000 && snapshot().size() < expected; ++i) {
            std::this_thread::sleep_for(1ms);
        }
    }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> l(m);
        return journal;
    }

    platform::ManualClock clock;
    std::unique_ptr<CTimer1s> tick1s = std::make_unique<CTimer1s>();
    std::mutex m;
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(Timer1sTest, ReceiversRunOncePerSecondInPriorityOrder) {
    CountingReceiver late(journal, m, "late"), early(journal, m, "early"), second(journal, m, "second");
    tick1s->AttachReceiver(&late, 5);
    tick1s->AttachReceiver(&early, 1);
    tick1s->AttachReceiver(&early, 9);  // already listed: ignored
    tick1s->AttachReceiver(&second, 1);
    tick1s->StartTimer();
    int32_t id = tick1s->timerId();
    EXPECT_NE(id, 0);
    tick1s->StartTimer();
    EXPECT_EQ(tick1s->timerId(), id);

    oneSecond(3);
    EXPECT_EQ(snapshot(), (std::vector<std::string>{"early", "second", "late"}));

    tick1s->DetachReceiver(&second);
    oneSecond(5);
    EXPECT_EQ(snapshot(), (std::vector<std::string>{"early", "second", "late", "early", "late"}));
    // Nothing more is due before the next second.
    tick1s->timerCallback();
    EXPECT_EQ(snapshot().size(), 5u);
    tick1s.reset();  // before the receivers go
}

TEST_F(Timer1sTest, OwnLoopDeliversTheTickAndAFailingReceiverCostsNoOneTheirs) {
    CapturedLog log;
    struct Throwing : ITimer1SEvent {
        void Timer1SEvent() override { throw std::runtime_error("receiver failed"); }
    } throwing;
    CountingReceiver counter(journal, m, "counter");
    tick1s->AttachReceiver(&throwing, 1);
    tick1s->AttachReceiver(&counter, 2);
    tick1s->StartTimer();
    clock.advance(1000ms);
    // No manual tick: the 200 ms loop of the timer thread delivers it.
    for (int i = 0; i < 500 && snapshot().empty(); ++i) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(snapshot(), std::vector<std::string>{"counter"});
    EXPECT_TRUE(log.contains("CTimer1s receiver threw: receiver failed"));
    tick1s.reset();  // before the receivers and the captured log go
}
