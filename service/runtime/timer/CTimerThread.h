#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Clock.h"

struct event;
struct event_base;

struct _tagSTimerItem {
    int32_t id = 0;
    int32_t periodUs = 0;
    bool active = false;
    int64_t lastFireUs = 0;  // since the owner's start time
};

// A private libevent loop on its own thread that ticks every base period and serves any number of
// periodic timers identified by number. timerEvent runs on the loop thread, outside the table's
// mutex, so it may start, restart, stop or kill timers itself. Timer times come from
// platform::clock(), the tick itself from libevent.
//
// A subclass whose timerEvent uses its own members calls stopTimerThread() in its destructor, before
// those members go.
class CTimerThread {
  public:
    // Every timer thread of the service ticks at this period.
    static constexpr int kDefaultBasePeriodMs = 200;

    explicit CTimerThread(int basePeriodMs);
    virtual ~CTimerThread();

    CTimerThread(const CTimerThread&) = delete;
    CTimerThread& operator=(const CTimerThread&) = delete;

    // A new periodic timer; ids are unique across every timer thread of the process.
    int32_t startTimer(int periodMs);
    void restartTimer(int32_t timerId, int periodMs);
    void stopTimer(int32_t timerId);
    int killTimer(int32_t timerId);

    // One tick: fires every active timer whose period has passed since its last fire.
    void timerCallback();

    const std::string& timerThreadName() const { return m_name; }

  protected:
    virtual void preTimerRun();
    virtual void timerRun();
    virtual void timerEvent(int32_t timerId) = 0;

    void initTimer(int periodMs);
    // Ends the loop and joins its thread; safe to call more than once.
    void stopTimerThread();

    std::string m_name = "CTimerThread";

  private:
    int64_t nowUs() const;
    void startLoopThreadLocked();

    std::mutex m_mutex;
    std::unique_ptr<std::thread> m_thread;
    event* m_tickEvent = nullptr;
    event_base* m_base = nullptr;
    std::map<int32_t, std::shared_ptr<_tagSTimerItem>> m_timers;
    platform::IClock::SteadyTime m_startTime;
    std::atomic<bool> m_stopping{false};
};
