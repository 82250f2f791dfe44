#pragma once

#include <memory>
#include <mutex>

class CSaveProcessorParamThread;
class CActiveUploadDataThread;
class CPowerOnCapturePacketThread;
class CCaptureDMessageThread;
class CCentralControlScheduledTasksThread;

// Owner of the long-lived threads that belong to no other manager: the active-upload, save and
// scheduled-task threads run from the event loop's start to process exit; the two capture threads
// run only while the debug configuration asks for them.
class CThreadManager {
  public:
    CThreadManager();
    ~CThreadManager();

    CThreadManager(const CThreadManager&) = delete;
    CThreadManager& operator=(const CThreadManager&) = delete;

    // Builds what is missing (a second call changes nothing); called once by the event loop before
    // it opens any channel.
    void init();
    // Called by the start-up sequence once the parameters are loaded; nothing to start yet.
    void startThreadAfterLoadParam();
    // Stops and joins every thread in the destructor's order (the save thread writes what is
    // pending); the objects stay until the manager goes.
    void stopAll();

    // Other threads (the configuration watcher among them) ask while init builds the members.
    CSaveProcessorParamThread* getSaveProcessorParamThread() const;
    CActiveUploadDataThread* getActiveUploadDataThread() const;
    CPowerOnCapturePacketThread* getPowerOnCapturePacketThread() const;
    CCaptureDMessageThread* getCaptureDMessageThread() const;
    CCentralControlScheduledTasksThread* getCentralControlScheduledTasksThread() const;

  private:
    // Guards the member pointers (not the threads behind them).
    mutable std::mutex m_mutex;
    // Owning; shared_ptr only so the members can be declared before their classes are visible here.
    std::shared_ptr<CSaveProcessorParamThread> m_saveThread;
    std::shared_ptr<CActiveUploadDataThread> m_activeUploadThread;
    std::shared_ptr<CPowerOnCapturePacketThread> m_powerOnCaptureThread;
    std::shared_ptr<CCaptureDMessageThread> m_dmessageCaptureThread;
    std::shared_ptr<CCentralControlScheduledTasksThread> m_scheduledTasksThread;
};
