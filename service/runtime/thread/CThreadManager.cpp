#include "runtime/thread/CThreadManager.h"

#include <vector>

#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "module/subBoard/CentralControlBoard/CCentralControlScheduledTasksThread.h"
#include "runtime/thread/IBaseThread.h"
#include "utils/capture/CCaptureDMessageThread.h"
#include "utils/capture/CPowerOnCapturePacketThread.h"

namespace {

enum class EStart { Now, Later };

// Builds the member if it is missing and starts it when asked; an existing member stays as it is.
// The thread is built and started outside the lock and published under it.
template <class TThread>
void buildThread(std::mutex& mutex, std::shared_ptr<TThread>& member, EStart start) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (member) {
            return;
        }
    }
    auto built = std::make_shared<TThread>();
    if (start == EStart::Now) {
        built->startThread();
    }
    std::lock_guard<std::mutex> lock(mutex);
    member = std::move(built);
}

}  // namespace

CThreadManager::CThreadManager() = default;

CThreadManager::~CThreadManager() {
    // Freed in this order; each thread's destructor stops and joins it.
    m_saveThread.reset();
    m_activeUploadThread.reset();
    m_powerOnCaptureThread.reset();
    m_dmessageCaptureThread.reset();
    m_scheduledTasksThread.reset();
}

CSaveProcessorParamThread* CThreadManager::getSaveProcessorParamThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_saveThread.get();
}

CActiveUploadDataThread* CThreadManager::getActiveUploadDataThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_activeUploadThread.get();
}

CPowerOnCapturePacketThread* CThreadManager::getPowerOnCapturePacketThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_powerOnCaptureThread.get();
}

CCaptureDMessageThread* CThreadManager::getCaptureDMessageThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dmessageCaptureThread.get();
}

CCentralControlScheduledTasksThread* CThreadManager::getCentralControlScheduledTasksThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scheduledTasksThread.get();
}

void CThreadManager::stopAll() {
    std::vector<std::shared_ptr<IBaseThread>> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads = {m_saveThread, m_activeUploadThread, m_powerOnCaptureThread, m_dmessageCaptureThread,
                   m_scheduledTasksThread};
    }
    for (const auto& thread : threads) {
        if (thread) {
            thread->notifyAndWaitThreadStop();
        }
    }
}

void CThreadManager::init() {
    buildThread(m_mutex, m_activeUploadThread, EStart::Now);
    buildThread(m_mutex, m_saveThread, EStart::Now);
    buildThread(m_mutex, m_powerOnCaptureThread, EStart::Later);   // started by the debug configuration
    buildThread(m_mutex, m_dmessageCaptureThread, EStart::Later);  // started by the debug configuration
    buildThread(m_mutex, m_scheduledTasksThread, EStart::Now);
}

void CThreadManager::startThreadAfterLoadParam() {}
