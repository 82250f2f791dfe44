#pragma once

#include <pthread.h>
#include <time.h>

// Thin POSIX thread and lock wrappers of the daemon.
class CThread {
  public:
    virtual ~CThread() {}
    virtual void ThreadProc() = 0;
    // The attributes to create the thread with; the subclass owns them and initialises them here.
    virtual pthread_attr_t* ThreadAttr() = 0;

    // Creates the thread (not detached: the owner may join handle()). True when creation FAILED.
    bool Begin();
    pthread_t handle() const { return m_thread; }

  private:
    pthread_t m_thread = 0;
};

void* ThreadProcCommon(void* object);

class CMutex {
  public:
    CMutex() { pthread_mutex_init(&m_mutex, nullptr); }
    ~CMutex() { pthread_mutex_destroy(&m_mutex); }
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;
    void Lock() { pthread_mutex_lock(&m_mutex); }
    void Unlock() { pthread_mutex_unlock(&m_mutex); }
    pthread_mutex_t* native() { return &m_mutex; }

  private:
    pthread_mutex_t m_mutex;
};

class CCondition {
  public:
    CCondition() { pthread_cond_init(&m_cond, nullptr); }
    ~CCondition() {
        pthread_cond_destroy(&m_cond);
        m_flag = false;
    }
    CCondition(const CCondition&) = delete;
    CCondition& operator=(const CCondition&) = delete;

  private:
    CMutex m_mutex;
    pthread_cond_t m_cond;
    bool m_flag = false;
};

// A process-wide holder with an at-exit cleaner that releases the held instance when one exists.
// Nothing in the daemon creates the instances.
template <typename T>
class CInstanceHolder {
  public:
    static T* m_pInstance;
    static CMutex m_CMutex;
    class CGarbo {
      public:
        ~CGarbo() {
            if (m_pInstance != nullptr) {
                release(m_pInstance);
                m_pInstance = nullptr;
            }
        }
    };
    static CGarbo m_garbo;

  private:
    static void release(T* instance) { delete instance; }
};

template <typename T>
T* CInstanceHolder<T>::m_pInstance = nullptr;
template <typename T>
CMutex CInstanceHolder<T>::m_CMutex;
template <typename T>
typename CInstanceHolder<T>::CGarbo CInstanceHolder<T>::m_garbo;

struct CTimerHolder {
    timer_t timer;
};
// The timer is deleted before its holder is freed.
template <>
void CInstanceHolder<CTimerHolder>::release(CTimerHolder* instance);

using CTime = CInstanceHolder<CTimerHolder>;
using CConditionManage = CInstanceHolder<CCondition>;
using CMutexManage = CInstanceHolder<CMutex>;
