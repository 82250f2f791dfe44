#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace platform {

// Time source and sleeper of every wait of a second or more, periodic tick, time-out and progress
// pacing. Durations use the monotonic clock; wall time is only for stamps shown to people.
// Tests install a ManualClock so a 15-second sequence runs in milliseconds.
class IClock {
  public:
    using SteadyTime = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~IClock() = default;
    virtual SteadyTime now() const = 0;
    virtual WallTime wallNow() const = 0;
    virtual void sleepFor(std::chrono::nanoseconds duration) = 0;

    // Waits on cv (with lock held by the caller) until stop() is true or the duration has passed
    // on this clock. Returns stop().
    virtual bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         std::chrono::nanoseconds duration, const std::function<bool()>& stop) = 0;

    void sleepUntil(SteadyTime when) {
        auto left = when - now();
        if (left > std::chrono::nanoseconds::zero()) {
            sleepFor(left);
        }
    }
};

class RealClock : public IClock {
  public:
    SteadyTime now() const override { return std::chrono::steady_clock::now(); }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
    void sleepFor(std::chrono::nanoseconds duration) override;
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 std::chrono::nanoseconds duration, const std::function<bool()>& stop) override;
};

// A clock that only moves when advance() is called. Sleepers and waiters wake as soon as the
// manual time passes their deadline.
class ManualClock : public IClock {
  public:
    ManualClock();
    // Process-wide threads (timers, the save thread) may be waiting on it when a test ends: it is
    // taken out if still installed, its waiters are released to look at the clock again, and it
    // waits until none is inside before it goes.
    ~ManualClock() override;
    SteadyTime now() const override;
    WallTime wallNow() const override;
    void sleepFor(std::chrono::nanoseconds duration) override;
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 std::chrono::nanoseconds duration, const std::function<bool()>& stop) override;

    void advance(std::chrono::nanoseconds step);
    // Advances in steps, letting sleeping threads run between them (real pause of `settle` each).
    void advanceInSteps(std::chrono::nanoseconds total, std::chrono::nanoseconds step,
                        std::chrono::milliseconds settle = std::chrono::milliseconds(1));
    // Number of threads currently inside sleepFor or waitFor.
    int sleepers() const { return m_sleepers.load(); }
    // Number of threads waiting for a time still ahead; a thread that a move of the clock has woken
    // no longer counts, even before it has run. Tests step the clock only when this is non-zero,
    // so a loaded machine cannot make a sleeper miss a step.
    int blockedSleepers() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_moved;
    std::chrono::nanoseconds m_offset{0};
    SteadyTime m_steadyBase;
    WallTime m_wallBase;
    std::atomic<int> m_sleepers{0};
    bool m_retired = false;
    std::multiset<std::chrono::nanoseconds> m_deadlines;
};

// The process-wide clock (a RealClock unless a test installed another).
IClock& clock();
void setClock(IClock* clock);  // nullptr restores the real clock

}  // namespace platform
