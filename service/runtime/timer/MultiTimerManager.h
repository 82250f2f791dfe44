#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

// Kind of a countdown, chosen by the caller (the preview carousel uses one per preview port).
using MultiTimerType = uint8_t;

// A few long-running countdowns with progress callbacks, one per kind, served by one worker
// thread. Callbacks run on the worker (FinishImmediately: on the caller) under a recursive mutex,
// so they may call IsRunning, GetElapsedTime, StopTimer and StartTimer themselves.
class MultiTimerManager {
  public:
    using Callback = std::function<void()>;

    struct TimerContext {
        MultiTimerType kind = 0;
        uint64_t totalMs = 0;
        uint64_t intervalMs = 0;
        Callback callback;
        platform::IClock::SteadyTime startTime;
        platform::IClock::SteadyTime lastStepTime;
        bool noTotal = false;
        bool repeat = false;
        uint64_t serial = 0;  // tells a countdown from its replacement of the same kind
    };

    static constexpr uint64_t kDefaultIntervalMs = 1000;
    static constexpr auto kPassPause = std::chrono::milliseconds(20);

    static MultiTimerManager& GetInstance();

    // Replaces a timer of the same kind. The callback is not called at start.
    void StartTimer(MultiTimerType kind, uint64_t totalMs, uint64_t intervalMs, Callback callback,
                    bool repeat);
    void StopTimer(MultiTimerType kind);
    // Lets a countdown reach its end now: the callback runs at once on the caller's thread, and the
    // worker's next pass ends (or restarts) the countdown.
    void FinishImmediately(MultiTimerType kind);
    bool IsRunning(MultiTimerType kind);
    uint64_t GetElapsedTime(MultiTimerType kind);

    MultiTimerManager(const MultiTimerManager&) = delete;
    MultiTimerManager& operator=(const MultiTimerManager&) = delete;

  private:
    MultiTimerManager();
    ~MultiTimerManager();

    void workerLoop();
    static void invoke(const Callback& callback, MultiTimerType kind);

    std::recursive_mutex m_mutex;
    std::condition_variable_any m_cond;
    bool m_stop = false;
    uint64_t m_nextSerial = 1;
    std::map<MultiTimerType, TimerContext> m_timers;
    std::thread m_worker;
};
