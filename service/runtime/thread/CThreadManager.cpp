#include "runtime/thread/CThreadManager.h"

#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "module/subBoard/CentralControlBoard/CCentralControlScheduledTasksThread.h"
#include "runtime/thread/IBaseThread.h"
#include "utils/capture/CCaptureDMessageThread.h"
#include "utils/capture/CPowerOnCapturePacketThread.h"

namespace {

enum class EStart { Now, Later };

// Builds the member if it is missing and starts it when asked; an existing member stays as it is.
template <class TThread>
void buildThread(std::shared_ptr<TThread>& member, EStart start) {
    if (member) {
        return;
    }
    member = std::make_shared<TThread>();
    if (start == EStart::Now) {
        member->startThread();
    }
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

void CThreadManager::stopAll() {
    const std::shared_ptr<IBaseThread> threads[] = {m_saveThread, m_activeUploadThread, m_powerOnCaptureThread,
                                                    m_dmessageCaptureThread, m_scheduledTasksThread};
    for (const auto& thread : threads) {
        if (thread) {
            thread->notifyAndWaitThreadStop();
        }
    }
}

void CThreadManager::init() {
    buildThread(m_activeUploadThread, EStart::Now);
    buildThread(m_saveThread, EStart::Now);
    buildThread(m_powerOnCaptureThread, EStart::Later);   // started by the debug configuration
    buildThread(m_dmessageCaptureThread, EStart::Later);  // started by the debug configuration
    buildThread(m_scheduledTasksThread, EStart::Now);
}

void CThreadManager::startThreadAfterLoadParam() {}
