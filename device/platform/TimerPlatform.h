#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// Milliseconds of the monotonic clock (the injectable clock of the platform layer); every time-out
// and heartbeat interval of the links is a difference of two such values.
uint64_t GetTickCount64Ex();

// Microseconds between start and end on the monotonic clock, in 32-bit arithmetic (callers compare
// the value as signed).
class MicrosecondTimer {
  public:
    void start();
    void end();
    uint32_t getTime();
    uint32_t GetCurTime();
    void reset();
    bool isRunning() const { return m_running; }

  private:
    uint32_t difference() const;
    std::chrono::steady_clock::time_point m_start{};
    std::chrono::steady_clock::time_point m_end{};
    bool m_running = false;
};

// A worker thread that can be told to stop; the body waits on the condition variable under the
// mutex and returns soon after the stop request.
class CUserThreadPlatform {
  public:
    CUserThreadPlatform() = default;
    virtual ~CUserThreadPlatform() = default;
    virtual bool Begin();
    virtual void End();
    virtual bool SetPriority(int priority);
    virtual void Run() = 0;

  protected:
    std::atomic<bool> m_stopRequest{false};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::thread m_thread;
};

// Where the library looks for chip data files (under the device root).
std::string GetAppPath();
