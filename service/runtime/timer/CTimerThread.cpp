#include "runtime/timer/CTimerThread.h"

#include <chrono>
#include <exception>
#include <vector>

#include <event2/event.h>
#include <event2/thread.h>

#include "runtime/app/CMiscUtils.h"
#include "runtime/log/CLog.h"

namespace {

constexpr int32_t kFirstTimerId = 1001;
constexpr int64_t kUsPerMs = 1000;
constexpr int64_t kUsPerSecond = 1000000;

std::atomic<int32_t> g_nextTimerId{kFirstTimerId};

// The loop is stopped from other threads; libevent needs its locking switched on for that.
void useLibeventThreads() {
    static std::once_flag once;
    std::call_once(once, [] { evthread_use_pthreads(); });
}

void onTick(evutil_socket_t, short, void* self) {
    static_cast<CTimerThread*>(self)->timerCallback();
}

}  // namespace

CTimerThread::CTimerThread(int basePeriodMs) : m_startTime(platform::clock().now()) {
    // The logging registry is built before this object, so it is destroyed after it: the loop
    // stopped by the destructor may still log.
    spdlog::default_logger_raw();
    initTimer(basePeriodMs);
}

CTimerThread::~CTimerThread() {
    stopTimerThread();
}

int64_t CTimerThread::nowUs() const {
    return std::chrono::floor<std::chrono::microseconds>(platform::clock().now() - m_startTime).count();
}

void CTimerThread::initTimer(int periodMs) {
    useLibeventThreads();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_base) {
        m_base = event_base_new();
        if (!m_base) {
            spdlog::error("{} event_base_new error", m_name);
            return;
        }
    }
    if (!m_tickEvent) {
        m_tickEvent = event_new(m_base, -1, EV_PERSIST, onTick, this);
        if (!m_tickEvent) {
            spdlog::error("{} event_new error", m_name);
            return;
        }
        int64_t periodUs = periodMs * kUsPerMs;
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(periodUs / kUsPerSecond);
        tv.tv_usec = static_cast<suseconds_t>(periodUs % kUsPerSecond);
        event_add(m_tickEvent, &tv);
    }
    // The loop thread starts with the first timer, once the subclass is fully built: the thread
    // calls the subclass's hooks.
}

void CTimerThread::startLoopThreadLocked() {
    if (m_thread || !m_base || m_stopping) {
        return;
    }
    m_thread = std::make_unique<std::thread>(&CTimerThread::timerRun, this);
}

int32_t CTimerThread::startTimer(int periodMs) {
    auto item = std::make_shared<_tagSTimerItem>();
    item->id = g_nextTimerId.fetch_add(1);
    item->periodUs = static_cast<int32_t>(periodMs * kUsPerMs);
    item->active = true;
    item->lastFireUs = nowUs();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timers[item->id] = item;
        startLoopThreadLocked();
    }
    spdlog::debug("{}/{} timerId {}", m_name, "startTimer", item->id);
    return item->id;
}

void CTimerThread::restartTimer(int32_t timerId, int periodMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_timers.find(timerId);
    if (it == m_timers.end()) {
        return;
    }
    it->second->periodUs = static_cast<int32_t>(periodMs * kUsPerMs);
    it->second->lastFireUs = nowUs();
    it->second->active = true;
}

void CTimerThread::stopTimer(int32_t timerId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_timers.find(timerId);
    if (it != m_timers.end()) {
        it->second->active = false;
    }
}

int CTimerThread::killTimer(int32_t timerId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_timers.find(timerId);
    if (it == m_timers.end()) {
        spdlog::debug("{}/{} timerId {} not found", m_name, "killTimer", timerId);
        return 0;
    }
    m_timers.erase(it);
    spdlog::debug("{}/{} {} timerId {}", m_name, "killTimer", m_timers.size(), timerId);
    return 0;
}

void CTimerThread::timerCallback() {
    if (m_stopping) {
        return;
    }
    std::vector<int32_t> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int64_t now = nowUs();
        for (auto& [id, item] : m_timers) {
            if (item->active && now - item->lastFireUs >= item->periodUs) {
                item->lastFireUs = now;
                due.push_back(id);
            }
        }
    }
    for (int32_t id : due) {
        // A failing timer handler is logged; the tick and the other timers go on.
        try {
            timerEvent(id);
        } catch (const std::exception& e) {
            spdlog::error("{} timerEvent {} threw: {}", m_name, id, e.what());
        } catch (...) {
            spdlog::error("{} timerEvent {} threw an unknown exception", m_name, id);
        }
    }
}

void CTimerThread::preTimerRun() {
    CMiscUtils::setThreadName(m_name);
}

void CTimerThread::timerRun() {
    preTimerRun();
    event_base* base = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        base = m_base;
    }
    if (!base) {
        return;
    }
    spdlog::debug("{}/{} enter loop", m_name, "timerRun");
    event_base_dispatch(base);
    std::lock_guard<std::mutex> lock(m_mutex);
    spdlog::debug("{}/{} exit loop", m_name, "timerRun");
    if (m_tickEvent) {
        event_free(m_tickEvent);
        m_tickEvent = nullptr;
    }
    event_base_free(m_base);
    m_base = nullptr;
}

void CTimerThread::stopTimerThread() {
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        if (m_base && m_thread) {
            // loopexit (unlike loopbreak) also holds when the loop has not begun to run yet.
            event_base_loopexit(m_base, nullptr);
        }
        thread = std::move(m_thread);
    }
    if (thread && thread->joinable()) {
        thread->join();
    }
    // Never started: the loop objects are freed here.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tickEvent) {
        event_free(m_tickEvent);
        m_tickEvent = nullptr;
    }
    if (m_base) {
        event_base_free(m_base);
        m_base = nullptr;
    }
}
