#include "runtime/timer/MultiTimerManager.h"

#include <exception>
#include <vector>

#include "runtime/log/CLog.h"

namespace {

uint64_t wholeMs(platform::IClock::SteadyTime from, platform::IClock::SteadyTime to) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
    return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

}  // namespace

MultiTimerManager& MultiTimerManager::GetInstance() {
    static MultiTimerManager instance;
    return instance;
}

MultiTimerManager::MultiTimerManager() {
    // The logging registry is built before this object, so it is destroyed after it: the threads
    // stopped by the destructor may still log.
    spdlog::default_logger_raw();
    m_worker = std::thread(&MultiTimerManager::workerLoop, this);
}

MultiTimerManager::~MultiTimerManager() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cond.notify_all();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void MultiTimerManager::invoke(const Callback& callback, MultiTimerType kind) {
    if (!callback) {
        return;
    }
    // A failing callback is logged; the worker and the other countdowns go on.
    try {
        callback();
    } catch (const std::exception& e) {
        spdlog::error("[Timer] callback of {} threw: {}", kind, e.what());
    } catch (...) {
        spdlog::error("[Timer] callback of {} threw an unknown exception", kind);
    }
}

void MultiTimerManager::StartTimer(MultiTimerType kind, uint64_t totalMs, uint64_t intervalMs,
                                   Callback callback, bool repeat) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        TimerContext ctx;
        ctx.kind = kind;
        ctx.totalMs = totalMs;
        ctx.intervalMs = intervalMs == 0 ? kDefaultIntervalMs : intervalMs;
        ctx.callback = std::move(callback);
        ctx.startTime = platform::clock().now();
        ctx.lastStepTime = ctx.startTime;
        ctx.noTotal = totalMs == 0;
        ctx.repeat = repeat;
        ctx.serial = m_nextSerial++;
        m_timers[kind] = std::move(ctx);
    }
    m_cond.notify_all();
}

void MultiTimerManager::StopTimer(MultiTimerType kind) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_timers.erase(kind);
}

void MultiTimerManager::FinishImmediately(MultiTimerType kind) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_timers.find(kind);
    if (it == m_timers.end()) {
        return;
    }
    auto now = platform::clock().now();
    if (!it->second.noTotal) {
        it->second.startTime = now - std::chrono::milliseconds(it->second.totalMs);
        it->second.lastStepTime = now;
        spdlog::info("[Timer] Progress set to 100%: {}", kind);
    }
    Callback callback = it->second.callback;
    invoke(callback, kind);
}

bool MultiTimerManager::IsRunning(MultiTimerType kind) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_timers.count(kind) != 0;
}

uint64_t MultiTimerManager::GetElapsedTime(MultiTimerType kind) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_timers.find(kind);
    if (it == m_timers.end()) {
        return 0;
    }
    return wholeMs(it->second.startTime, platform::clock().now());
}

void MultiTimerManager::workerLoop() {
    for (;;) {
        {
            std::unique_lock<std::recursive_mutex> lock(m_mutex);
            m_cond.wait(lock, [this] { return m_stop || !m_timers.empty(); });
            if (m_stop) {
                return;
            }
            // Walk the kinds present at the start of the pass; a callback may add, replace or
            // remove timers (its own included), so each kind is looked up again before use.
            std::vector<MultiTimerType> kinds;
            for (const auto& entry : m_timers) {
                kinds.push_back(entry.first);
            }
            for (MultiTimerType kind : kinds) {
                auto it = m_timers.find(kind);
                if (it == m_timers.end()) {
                    continue;
                }
                auto now = platform::clock().now();
                TimerContext& ctx = it->second;
                if (!ctx.noTotal && wholeMs(ctx.startTime, now) >= ctx.totalMs) {
                    Callback callback = ctx.callback;
                    uint64_t serial = ctx.serial;
                    invoke(callback, kind);
                    it = m_timers.find(kind);
                    // A callback that restarted its own kind keeps the new countdown.
                    if (it == m_timers.end() || it->second.serial != serial) {
                        continue;
                    }
                    if (!it->second.repeat) {
                        m_timers.erase(it);
                    } else {
                        it->second.startTime = now;
                        it->second.lastStepTime = now;
                    }
                } else if (wholeMs(ctx.lastStepTime, now) >= ctx.intervalMs) {
                    Callback callback = ctx.callback;
                    invoke(callback, kind);
                    it = m_timers.find(kind);
                    if (it != m_timers.end()) {
                        it->second.lastStepTime = now;
                    }
                }
            }
        }
        std::this_thread::sleep_for(kPassPause);
    }
}
