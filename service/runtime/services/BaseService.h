#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/app/CMiscUtils.h"
#include "runtime/log/CLog.h"

namespace service {

// A background service: one thread that runs a start/pause/resume/stop state machine around the
// Process step the service supplies. N is the number of process wake-up pairs. A derived class
// calls Stop() in its own destructor: the hooks are its members.
template <size_t N = 1>
class BaseService {
  public:
    static constexpr size_t kThreadNameLength = 15;

    explicit BaseService(std::string name) : m_name(std::move(name)) {}
    virtual ~BaseService() { Stop(); }
    BaseService(const BaseService&) = delete;
    BaseService& operator=(const BaseService&) = delete;

    // Returns once the thread reached its first state (paused, or started).
    void Start() {
        if (m_running.exchange(true)) {
            return;
        }
        m_thread = std::thread([this] { RunLoop(); });
        if (m_paused) {
            while (m_active) {
                std::this_thread::yield();
            }
        } else {
            while (!m_started) {
                std::this_thread::yield();
            }
        }
    }

    void Stop() {
        if (!m_running.exchange(false)) {
            return;
        }
        PreStop();
        Resume();
        NotifyAllProcessCvs();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // A service may be started paused: set this before Start.
    void SetPaused(bool paused) { m_paused = paused; }

    // Asks the running service to pause after its current Process step.
    void Pause() {
        {
            std::lock_guard<std::mutex> lock(m_pauseMutex);
            if (m_paused) {
                return;
            }
            m_paused = true;
        }
        PrePause();
        NotifyAllProcessCvs();
    }

    // Ends a pause; returns once the service has started (OnStart has run).
    void Resume() {
        {
            std::lock_guard<std::mutex> lock(m_pauseMutex);
            if (!m_paused) {
                return;
            }
            m_paused = false;
        }
        m_pauseCv.notify_all();
        while (!m_started && m_thread.joinable() && m_running) {
            std::this_thread::yield();
        }
    }

    void NotifyAllProcessCvs(const std::function<void()>& action = {}) {
        for (size_t i = 0; i < N; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_processMutex[i]);
                if (action) {
                    action();
                }
            }
            m_processCv[i].notify_all();
        }
    }

    const std::string& Name() const { return m_name; }
    bool IsRunning() const { return m_running; }
    bool IsPaused() const { return m_paused; }
    bool IsStarted() const { return m_started; }

  protected:
    virtual void PreStop() {}
    virtual void PrePause() {}
    virtual void OnStart() {}
    virtual void OnStop() {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void Process() = 0;

    std::mutex& ProcessMutex(size_t i = 0) { return m_processMutex[i]; }
    std::condition_variable& ProcessCv(size_t i = 0) { return m_processCv[i]; }

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_active{true};

  private:
    template <typename F>
    void guarded(const char* step, F&& f) {
        // A service thread never dies silently.
        try {
            f();
        } catch (const std::exception& e) {
            spdlog::error("Service: {} {} threw: {}", m_name, step, e.what());
        } catch (...) {
            spdlog::error("Service: {} {} threw", m_name, step);
        }
    }

    void RunLoop() {
        try {
            CMiscUtils::setThreadName(m_name.substr(0, kThreadNameLength));
        } catch (const std::exception& e) {
            spdlog::info("setThreadName failed: {}", e.what());
        }
        if (m_paused) {
            spdlog::info("Service: {} paused successful", m_name);
            std::unique_lock<std::mutex> lock(m_pauseMutex);
            m_active = false;
            m_pauseCv.wait(lock, [this] { return !m_paused; });
            guarded("OnStart", [this] { OnStart(); });
            spdlog::info("Service: {} started successful", m_name);
            m_started = true;
            m_active = true;
            m_pauseCv.notify_all();
        } else {
            guarded("OnStart", [this] { OnStart(); });
            spdlog::info("Service: {} started successful", m_name);
            m_started = true;
        }
        while (m_running) {
            if (m_paused) {
                std::unique_lock<std::mutex> lock(m_pauseMutex);
                if (m_paused) {
                    guarded("OnPause", [this] { OnPause(); });
                    spdlog::info("Service: {} paused successful", m_name);
                    m_active = false;
                    m_pauseCv.notify_all();
                    m_pauseCv.wait(lock, [this] { return !m_paused; });
                    if (!m_running) {
                        break;
                    }
                    guarded("OnResume", [this] { OnResume(); });
                    spdlog::info("Service: {} resumed successful", m_name);
                }
                m_active = true;
                m_pauseCv.notify_all();
            }
            guarded("Process", [this] { Process(); });
        }
        guarded("OnStop", [this] { OnStop(); });
        spdlog::info("Service: {} stopped successful", m_name);
    }

    std::string m_name;
    std::thread m_thread;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseCv;
    std::array<std::mutex, N> m_processMutex;
    std::array<std::condition_variable, N> m_processCv;
};

}  // namespace service
