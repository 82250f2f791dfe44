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

// Process-wide holders with at-exit cleaners. Nothing in the daemon creates their instances; the
// cleaners release one when it exists.
struct CTimerHolder {
    timer_t timer;
};

class CTime {
  public:
    static CTimerHolder* m_pInstance;
    static CMutex m_CMutex;
    class CGarbo {
      public:
        ~CGarbo();
    };
    static CGarbo m_garbo;
};

class CConditionManage {
  public:
    static CCondition* m_pInstance;
    static CMutex m_CMutex;
    class CGarbo {
      public:
        ~CGarbo();
    };
    static CGarbo m_garbo;
};

class CMutexManage {
  public:
    static CMutex* m_pInstance;
    static CMutex m_CMutex;
    class CGarbo {
      public:
        ~CGarbo();
    };
    static CGarbo m_garbo;
};
