#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "include/QRDDevice.h"

// A first-in first-out queue whose reader sleeps until a value arrives.
template <typename T>
class MessageQueue {
  public:
    void push(const T& value) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(value);
        }
        m_cond.notify_one();
    }
    void wait(T& out) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [this] { return !m_queue.empty(); });
        out = m_queue.front();
        m_queue.pop_front();
    }

  private:
    std::deque<T> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

// Hands every pushed update to the program's one callback on a thread of its own, so the receive
// threads never wait for client code and the callback may call back into the library.
class CDataActiveUpdateManager {
  public:
    static constexpr double kSlowCallbackMs = 5000.0;

    struct SUpdateMessage {
        bool bExit = false;
        std::vector<uint16_t> blockNumbers;
        SDataActiveUpdateMessage message{};
    };

    static CDataActiveUpdateManager* getInstance();
    virtual ~CDataActiveUpdateManager();

    void RegisterCallback(QRDDataActiveUpdateCallback callback);
    void UnregisterCallback();
    void PushUpdate(const SDataActiveUpdateMessage& message, const std::vector<uint16_t>& blockNumbers);
    static std::string GetBlockNumberString(const std::vector<uint16_t>& blockNumbers);

  private:
    CDataActiveUpdateManager();
    void run();
    void DoCallback(const SDataActiveUpdateMessage& message);

    std::atomic<QRDDataActiveUpdateCallback> m_callback{nullptr};
    MessageQueue<SUpdateMessage> m_queue;
    std::thread m_worker;
};
