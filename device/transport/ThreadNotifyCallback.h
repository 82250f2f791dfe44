#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// A counting wake-up: the caller counts one up per exchange still to come, each link counts one
// down when its exchange ends, and the wait returns when the count is back at 0.
class CThreadNotifyCallback {
  public:
    static constexpr int kWaitSliceMs = 100;

    CThreadNotifyCallback() = default;
    virtual ~CThreadNotifyCallback() = default;
    void SemaphoreInit() { m_nSemaphore.store(0); }
    void SemaphoreIncrease() { ++m_nSemaphore; }
    void SemaphoreDecrease() { --m_nSemaphore; }
    int SemaphoreValue() const { return m_nSemaphore.load(); }
    void ThreadNotifyCallback();
    void ThreadWaitNotify();

  private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::atomic<int> m_nSemaphore{0};
};
