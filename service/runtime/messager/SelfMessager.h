#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <spdlog/spdlog.h>

// In-process publish/subscribe by topic text and message type. Asynchronous publishes are
// delivered in publish order, one at a time, on one delivery thread; synchronous publishes run the
// subscribers on the publisher's thread. Subscribers run in ascending priority order, equal
// priorities in subscription order.
//
// A synchronous subscriber runs while the publisher holds the bus's read lock: it must not
// subscribe, unsubscribe or publish from inside its callback. Asynchronous subscribers run with no
// bus lock held and may do all three.

// Delivery order of subscribers: the first number decides, the second breaks ties.
struct SMsgObjPriority {
    int32_t first = 2;
    int32_t second = 2;

    SMsgObjPriority() = default;
    SMsgObjPriority(int32_t f, int32_t s) : first(f), second(s) {}

    bool operator<(const SMsgObjPriority& o) const {
        return std::tie(first, second) < std::tie(o.first, o.second);
    }
    bool operator==(const SMsgObjPriority& o) const { return first == o.first && second == o.second; }
};

template <class T>
struct SMsgCallbackOf {
    using type = std::function<void(T&)>;
};
template <>
struct SMsgCallbackOf<void> {
    using type = std::function<void()>;
};

// One subscription. The owner only identifies it for removal.
template <class T>
struct SMsgObj {
    using Callback = typename SMsgCallbackOf<T>::type;

    SMsgObjPriority priority;
    const void* owner = nullptr;
    Callback callback;

    SMsgObj() = default;
    SMsgObj(SMsgObjPriority p, const void* o, Callback cb) : priority(p), owner(o), callback(std::move(cb)) {}
};

// Default topic of a message type, used by the one-argument subscribe and unsubscribe. The owner of
// a message type specialises it next to the type:
//   template <> struct SMsgDefaultTopic<Msg::SFactoryReset> {
//       static const char* topic() { return "factoryReset"; }
//   };
template <class T>
struct SMsgDefaultTopic;

// The bus's reader/writer lock. Waiting writers hold back new readers.
class RWLock {
  public:
    void lockRead() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_readCond.wait(lock, [this] { return m_writers == 0; });
        ++m_readers;
    }
    void unlockRead() {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_readers;
        if (m_readers == 0 && m_writers != 0) {
            m_writeCond.notify_one();
        }
    }
    void lockWrite() {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_writers;
        m_writeCond.wait(lock, [this] { return m_readers == 0 && !m_writing; });
        m_writing = true;
    }
    void unlockWrite() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writing = false;
        --m_writers;
        if (m_writers != 0) {
            m_writeCond.notify_one();
        } else {
            m_readCond.notify_all();
        }
    }

  private:
    std::mutex m_mutex;
    int m_readers = 0;
    int m_writers = 0;
    bool m_writing = false;
    std::condition_variable m_readCond;
    std::condition_variable m_writeCond;
};

// The one delivery thread of asynchronous publishes. At process exit it ends after the task in
// hand; tasks still queued are dropped.
class SelfMessagerThread {
  public:
    SelfMessagerThread() {
        // The logging registry is built before this object, so it is destroyed after it: the threads
        // stopped by the destructor may still log.
        spdlog::default_logger_raw();
        m_thread = std::thread(&SelfMessagerThread::loop, this);
    }
    ~SelfMessagerThread() {
        shutDownFlag() = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cond.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    SelfMessagerThread(const SelfMessagerThread&) = delete;
    SelfMessagerThread& operator=(const SelfMessagerThread&) = delete;

    // Set once the delivery thread is gone at process exit. Objects destroyed after it may still
    // publish from their destructors; those messages are dropped instead of reaching a dead thread.
    static std::atomic<bool>& shutDownFlag() {
        static std::atomic<bool> flag{false};  // trivially destructible: valid to the very end
        return flag;
    }

    void addFun2Thread(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_cond.notify_one();
    }

  private:
    void loop() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cond.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                if (m_stop) {
                    return;
                }
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // A task's own subscribers are guarded one by one; this only keeps the thread alive
            // if something else escapes.
            try {
                task();
            } catch (const std::exception& e) {
                spdlog::error("SelfMessager delivery failed: {}", e.what());
            } catch (...) {
                spdlog::error("SelfMessager delivery failed with an unknown exception");
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread;
};

class SelfMessager {
  public:
    template <class T>
    using SubscriberMap = std::multimap<SMsgObjPriority, SMsgObj<T>>;
    template <class T>
    using TopicMap = std::unordered_map<std::string, SubscriberMap<T>>;

    template <class T>
    static TopicMap<T>& get_messagerObj_map() {
        static TopicMap<T> registry;
        return registry;
    }

    static RWLock& getpubsub_mutex_p1() {
        static RWLock lock;
        return lock;
    }

    static SelfMessagerThread& get_messager_thread() {
        static SelfMessagerThread g_messgaerThread;
        return g_messgaerThread;
    }

    template <class T>
    static void subcribeObj(const std::string& topic, const SMsgObj<T>& obj) {
        WriteGuard guard;
        get_messagerObj_map<T>()[topic].emplace(obj.priority, obj);
    }
    template <class T>
    static void subcribeObj(const SMsgObj<T>& obj) {
        subcribeObj<T>(SMsgDefaultTopic<T>::topic(), obj);
    }

    // Removes the first subscription (in delivery order) of the owner; priority and callback are
    // not compared.
    template <class T>
    static void unSubscribe(const std::string& topic, const SMsgObj<T>& obj) {
        WriteGuard guard;
        auto& registry = get_messagerObj_map<T>();
        auto it = registry.find(topic);
        if (it == registry.end()) {
            return;
        }
        auto& subscribers = it->second;
        for (auto s = subscribers.begin(); s != subscribers.end(); ++s) {
            if (s->second.owner == obj.owner) {
                subscribers.erase(s);
                return;
            }
        }
    }
    template <class T>
    static void unSubscribe(const SMsgObj<T>& obj) {
        unSubscribe<T>(SMsgDefaultTopic<T>::topic(), obj);
    }

    // Asynchronous: the subscribers present now get a copy of the message on the delivery thread.
    template <class T>
    static void publish(const std::string& topic, const T& msg) {
        ReadGuard guard;
        auto& registry = get_messagerObj_map<T>();
        auto it = registry.find(topic);
        if (it == registry.end() || SelfMessagerThread::shutDownFlag()) {
            return;
        }
        get_messager_thread().addFun2Thread([subscribers = it->second, copy = T(msg), topic]() mutable {
            for (auto& s : subscribers) {
                invokeGuarded(topic, [&] { s.second.callback(copy); });
            }
        });
    }

    // Synchronous: the subscribers get the caller's message itself and may change it.
    template <class T>
    static void publish_sync(const std::string& topic, T& msg) {
        ReadGuard guard;
        auto& registry = get_messagerObj_map<T>();
        auto it = registry.find(topic);
        if (it == registry.end()) {
            return;
        }
        for (auto& s : it->second) {
            invokeGuarded(topic, [&] { s.second.callback(msg); });
        }
    }

    template <class T, typename = std::enable_if_t<std::is_void_v<T>>>
    static void publish_without_parameter(const std::string& topic) {
        ReadGuard guard;
        auto& registry = get_messagerObj_map<void>();
        auto it = registry.find(topic);
        if (it == registry.end() || SelfMessagerThread::shutDownFlag()) {
            return;
        }
        get_messager_thread().addFun2Thread([subscribers = it->second, topic]() {
            for (auto& s : subscribers) {
                invokeGuarded(topic, [&] { s.second.callback(); });
            }
        });
    }

  private:
    struct ReadGuard {
        ReadGuard() { getpubsub_mutex_p1().lockRead(); }
        ~ReadGuard() { getpubsub_mutex_p1().unlockRead(); }
    };
    struct WriteGuard {
        WriteGuard() { getpubsub_mutex_p1().lockWrite(); }
        ~WriteGuard() { getpubsub_mutex_p1().unlockWrite(); }
    };

    // A subscriber that throws is logged; the other subscribers and the delivery thread go on.
    template <class F>
    static void invokeGuarded(const std::string& topic, F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            spdlog::error("SelfMessager subscriber of topic {} threw: {}", topic, e.what());
        } catch (...) {
            spdlog::error("SelfMessager subscriber of topic {} threw an unknown exception", topic);
        }
    }
};
