#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Base of every long-lived thread that loops until told to stop. The subclass supplies one pass
// of work (ThreadRun); the base owns the platform thread and the fixed life cycle
// preRun -> ThreadRun while running -> onThreadExit.
//
// A subclass whose ThreadRun uses its own members stops the thread in its own destructor
// (notifyAndWaitThreadStop) before those members go. A subclass that waits inside ThreadRun waits
// on m_wakeCondition with m_mutex (or checks threadIsRunning()), so that a stop request ends the
// wait.
class IBaseThread {
  public:
    explicit IBaseThread(const std::string& name);
    virtual ~IBaseThread();

    IBaseThread(const IBaseThread&) = delete;
    IBaseThread& operator=(const IBaseThread&) = delete;

    void startThread();
    // Clears the running flag and wakes every waiter; does not wait.
    void notifyThreadStop();
    // Stops (if still running) and joins the thread. Never call it from the thread itself.
    void waitThreadStop();
    void notifyAndWaitThreadStop();

    bool threadIsRunning() const { return m_running.load(); }
    // True before the first start and after the body has ended.
    bool threadIsFinished() const { return m_finished.load(); }
    const std::string& threadName() const { return m_name; }

  protected:
    virtual void preRun() {}
    virtual void ThreadRun() = 0;
    virtual void onThreadExit() {}

    std::condition_variable m_wakeCondition;
    std::mutex m_mutex;

  private:
    void BaseThreadRun();

    std::unique_ptr<std::thread> m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_finished{true};
    std::string m_name = "IBaseThread";
};
