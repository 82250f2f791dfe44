#include "module/subBoard/CentralControlBoard/CCentralControlScheduledTasksThread.h"

CCentralControlScheduledTasksThread::CCentralControlScheduledTasksThread()
    : IBaseThread("CCentralControlScheduledTasksThread") {}

CCentralControlScheduledTasksThread::~CCentralControlScheduledTasksThread() {
    notifyAndWaitThreadStop();
}

void CCentralControlScheduledTasksThread::ThreadRun() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wakeCondition.wait(lock, [this] { return !threadIsRunning(); });
}
