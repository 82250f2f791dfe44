#pragma once

#include <memory>
#include <mutex>

// Guards message callbacks and queued tasks against an owner that is gone: messages published
// before an unsubscription are still delivered afterwards. The owner sets `self` when it is ready
// and clears it (under the mutex) first thing in its destructor.
template <class T>
struct AliveGuard {
    std::mutex mutex;
    T* self = nullptr;

    template <class F>
    static void ifAlive(const std::shared_ptr<AliveGuard>& alive, F&& f) {
        std::lock_guard<std::mutex> lock(alive->mutex);
        if (alive->self != nullptr) {
            f(*alive->self);
        }
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        self = nullptr;
    }
};
