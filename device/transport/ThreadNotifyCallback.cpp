#include "transport/ThreadNotifyCallback.h"

#include <chrono>

void CThreadNotifyCallback::ThreadNotifyCallback() {
    std::lock_guard<std::mutex> lock(m_mutex);
    SemaphoreDecrease();
    m_cond.notify_one();
}

void CThreadNotifyCallback::ThreadWaitNotify() {
    while (true) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Slices of 100 ms: a wake-up lost between test and wait is caught by the next slice.
        if (m_cond.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs),
                            [this] { return m_nSemaphore.load() == 0; })) {
            return;
        }
    }
}
