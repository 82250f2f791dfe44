#include "runtime/thread/IBaseThread.h"

#include <chrono>
#include <exception>

#include "runtime/app/CMiscUtils.h"
#include "runtime/common/TypeName.h"
#include "runtime/log/CLog.h"

namespace {
// Pause after a pass that threw, so a pass that keeps failing does not flood the logs.
constexpr auto kFailedPassBackoff = std::chrono::milliseconds(10);
}  // namespace

IBaseThread::IBaseThread(const std::string& name) : m_name(name) {
    // The logging registry is built before this object, so it is destroyed after it: the thread
    // stopped by the destructor may still log.
    spdlog::default_logger_raw();
}

IBaseThread::~IBaseThread() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wakeCondition.notify_all();
    waitThreadStop();
}

void IBaseThread::startThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running) {
        spdlog::info("Thread is already running. {}", demangledTypeName(typeid(*this)));
        return;
    }
    m_running = true;
    if (m_thread) {
        if (m_thread->joinable()) {
            // An old body told to stop but not yet joined keeps the object; the caller stops the
            // thread with notifyAndWaitThreadStop before starting it again.
            spdlog::warn("Thread {} still running. Call quit() first.", demangledTypeName(typeid(*this)));
            return;
        }
        m_thread.reset();
    }
    m_thread = std::make_unique<std::thread>(&IBaseThread::BaseThreadRun, this);
    spdlog::info("Thread start . {}", demangledTypeName(typeid(*this)));
}

void IBaseThread::notifyThreadStop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wakeCondition.notify_all();
}

void IBaseThread::waitThreadStop() {
    if (m_running) {
        notifyThreadStop();
    }
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        thread = std::move(m_thread);
    }
    // Joined outside the mutex: the body may still take it for its waits while it finishes.
    if (thread && thread->joinable()) {
        if (thread->get_id() == std::this_thread::get_id()) {
            // Joining itself would throw; the body ends on its own after this pass.
            spdlog::error("thread {} asked to wait for itself", m_name);
            thread->detach();
        } else {
            thread->join();
        }
    }
    thread.reset();
    m_running = false;
}

void IBaseThread::notifyAndWaitThreadStop() {
    notifyThreadStop();
    waitThreadStop();
}

void IBaseThread::BaseThreadRun() {
    CMiscUtils::setThreadName(m_name);
    spdlog::info("thread ready started {}", m_name);
    m_finished = false;
    // A throwing pass is logged and the loop goes on: a thread never dies silently.
    try {
        preRun();
    } catch (const std::exception& e) {
        spdlog::error("thread {} preRun threw: {}", m_name, e.what());
    } catch (...) {
        spdlog::error("thread {} preRun threw an unknown exception", m_name);
    }
    while (m_running) {
        try {
            ThreadRun();
        } catch (const std::exception& e) {
            spdlog::error("thread {} ThreadRun threw: {}", m_name, e.what());
            std::this_thread::sleep_for(kFailedPassBackoff);
        } catch (...) {
            spdlog::error("thread {} ThreadRun threw an unknown exception", m_name);
            std::this_thread::sleep_for(kFailedPassBackoff);
        }
    }
    try {
        onThreadExit();
    } catch (const std::exception& e) {
        spdlog::error("thread {} onThreadExit threw: {}", m_name, e.what());
    } catch (...) {
        spdlog::error("thread {} onThreadExit threw an unknown exception", m_name);
    }
    m_finished = true;
}
