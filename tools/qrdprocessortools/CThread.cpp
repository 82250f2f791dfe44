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

template <>
void CInstanceHolder<CTimerHolder>::release(CTimerHolder* instance) {
    timer_delete(instance->timer);
    delete instance;
}

// The cleaners exist for the life of the process, whether or not anything names the holders.
template class CInstanceHolder<CTimerHolder>;
template class CInstanceHolder<CCondition>;
template class CInstanceHolder<CMutex>;
