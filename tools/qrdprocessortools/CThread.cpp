#include "CThread.h"

#include "DaemonLog.h"

bool CThread::Begin() {
    pthread_attr_t* attr = ThreadAttr();
    int rc = pthread_create(&m_thread, attr, ThreadProcCommon, this);
    if (rc == 0) {
        QRD_DEBUG("Create Thread Success\n\n");
    } else {
        QRD_DEBUG("Create Thread Fail\n\n");
    }
    if (attr != nullptr) {
        pthread_attr_destroy(attr);
    }
    return rc != 0;
}

void* ThreadProcCommon(void* object) {
    static_cast<CThread*>(object)->ThreadProc();
    return nullptr;
}

CTimerHolder* CTime::m_pInstance = nullptr;
CMutex CTime::m_CMutex;
CTime::CGarbo CTime::m_garbo;

CTime::CGarbo::~CGarbo() {
    if (CTime::m_pInstance != nullptr) {
        timer_delete(CTime::m_pInstance->timer);
        delete CTime::m_pInstance;
        CTime::m_pInstance = nullptr;
    }
}

CCondition* CConditionManage::m_pInstance = nullptr;
CMutex CConditionManage::m_CMutex;
CConditionManage::CGarbo CConditionManage::m_garbo;

CConditionManage::CGarbo::~CGarbo() {
    delete CConditionManage::m_pInstance;
    CConditionManage::m_pInstance = nullptr;
}

CMutex* CMutexManage::m_pInstance = nullptr;
CMutex CMutexManage::m_CMutex;
CMutexManage::CGarbo CMutexManage::m_garbo;

CMutexManage::CGarbo::~CGarbo() {
    delete CMutexManage::m_pInstance;
    CMutexManage::m_pInstance = nullptr;
}
