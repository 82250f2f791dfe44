#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// Order of receivers of one observer list: smaller runs first.
using ExecutionPriority = int32_t;

// Receivers of one interface, kept by ascending priority (equal priorities in attach order). A
// receiver is listed at most once. Notification works on a copy of the list, so receivers may
// attach and detach from any thread, also from inside a notification.
template <class TReceiver>
class ObjectObserver {
  public:
    virtual ~ObjectObserver() = default;

    void AttachReceiver(TReceiver* receiver, ExecutionPriority priority) {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        for (const auto& entry : m_receivers) {
            if (entry.second == receiver) {
                return;
            }
        }
        m_receivers.emplace(priority, receiver);
    }

    void DetachReceiver(TReceiver* receiver) {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
            if (it->second == receiver) {
                m_receivers.erase(it);
                return;
            }
        }
    }

  protected:
    // Calls `call` for every receiver, smaller priorities first, outside the list's mutex.
    void notifyReceivers(const std::function<void(TReceiver*)>& call) {
        std::multimap<ExecutionPriority, TReceiver*> copy;
        {
            std::lock_guard<std::mutex> lock(m_observerMutex);
            copy = m_receivers;
        }
        for (const auto& entry : copy) {
            call(entry.second);
        }
    }

    void clearReceivers() {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        m_receivers.clear();
    }

  private:
    std::mutex m_observerMutex;
    std::multimap<ExecutionPriority, TReceiver*> m_receivers;
};
