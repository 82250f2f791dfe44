#include "platform/Clock.h"

#include <thread>

namespace platform {
namespace {

RealClock g_realClock;
std::atomic<IClock*> g_clock{&g_realClock};

// How often a waiter on a manual clock looks at the manual time again while nothing notifies it.
constexpr std::chrono::milliseconds kManualPoll{2};

}  // namespace

void RealClock::sleepFor(std::chrono::nanoseconds duration) {
    std::this_thread::sleep_for(duration);
}

bool RealClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                        std::chrono::nanoseconds duration, const std::function<bool()>& stop) {
    return cv.wait_for(lock, duration, stop);
}

ManualClock::ManualClock()
    : m_steadyBase(std::chrono::steady_clock::now()), m_wallBase(std::chrono::system_clock::now()) {}

ManualClock::~ManualClock() {
    IClock* self = this;
    g_clock.compare_exchange_strong(self, &g_realClock);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_retired = true;
    }
    m_moved.notify_all();
    while (m_sleepers.load() > 0) {
        m_moved.notify_all();
        std::this_thread::sleep_for(kManualPoll);
    }
}

IClock::SteadyTime ManualClock::now() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_steadyBase + m_offset;
}

IClock::WallTime ManualClock::wallNow() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wallBase + std::chrono::duration_cast<std::chrono::system_clock::duration>(m_offset);
}

void ManualClock::sleepFor(std::chrono::nanoseconds duration) {
    ++m_sleepers;
    std::unique_lock<std::mutex> lock(m_mutex);
    auto deadline = m_offset + duration;
    auto entry = m_deadlines.insert(deadline);
    m_moved.wait(lock, [&] { return m_offset >= deadline || m_retired; });
    m_deadlines.erase(entry);
    --m_sleepers;
}

bool ManualClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          std::chrono::nanoseconds duration, const std::function<bool()>& stop) {
    ++m_sleepers;
    // The deadline that blockedSleepers() reports and the one waited for are taken under one lock:
    // a move of the clock between the two would leave the waiter behind a deadline nobody sees.
    std::multiset<std::chrono::nanoseconds>::iterator entry;
    std::chrono::nanoseconds deadline;
    {
        std::lock_guard<std::mutex> own(m_mutex);
        deadline = m_offset + duration;
        entry = m_deadlines.insert(deadline);
    }
    auto passed = [&] {
        std::lock_guard<std::mutex> own(m_mutex);
        return m_offset >= deadline;
    };
    bool result = stop();
    auto retired = [this] {
        std::lock_guard<std::mutex> own(m_mutex);
        return m_retired;
    };
    while (!result && !passed() && !retired()) {
        cv.wait_for(lock, kManualPoll);
        result = stop();
    }
    {
        std::lock_guard<std::mutex> own(m_mutex);
        m_deadlines.erase(entry);
    }
    --m_sleepers;
    return result;
}

int ManualClock::blockedSleepers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::distance(m_deadlines.upper_bound(m_offset), m_deadlines.end()));
}

void ManualClock::advance(std::chrono::nanoseconds step) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_offset += step;
    }
    m_moved.notify_all();
}

void ManualClock::advanceInSteps(std::chrono::nanoseconds total, std::chrono::nanoseconds step,
                                 std::chrono::milliseconds settle) {
    std::chrono::nanoseconds done{0};
    while (done < total) {
        auto next = std::min(step, total - done);
        advance(next);
        done += next;
        std::this_thread::sleep_for(settle);
    }
}

IClock& clock() {
    return *g_clock.load();
}

void setClock(IClock* c) {
    g_clock.store(c != nullptr ? c : &g_realClock);
}

}  // namespace platform
