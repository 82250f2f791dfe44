#include <gtest/gtest.h>

#include <future>

#include "module/storage/CStorageManager.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/CentralControlBoard/CCentralControlBoardSimulator.h"
#include "module/subBoard/CentralControlBoard/CCentralControlScheduledTasksThread.h"
#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/thread/CThreadManager.h"
#include "runtime/worker/CWorkerManager.h"
#include "utils/capture/CCaptureDMessageThread.h"
#include "utils/capture/CPowerOnCapturePacketThread.h"
#include "support/TempDeviceRoot.h"

TEST(CThreadManager, StartsEmptyAndInitTwiceChangesNothing) {
    TempDeviceRoot root;
    CThreadManager mgr;
    EXPECT_EQ(mgr.getSaveProcessorParamThread(), nullptr);
    EXPECT_EQ(mgr.getActiveUploadDataThread(), nullptr);
    EXPECT_EQ(mgr.getCentralControlScheduledTasksThread(), nullptr);
    mgr.init();
    // The active-upload, save and scheduled-task threads run from here to the end.
    ASSERT_NE(mgr.getActiveUploadDataThread(), nullptr);
    ASSERT_NE(mgr.getSaveProcessorParamThread(), nullptr);
    ASSERT_NE(mgr.getCentralControlScheduledTasksThread(), nullptr);
    EXPECT_TRUE(mgr.getActiveUploadDataThread()->threadIsRunning());
    EXPECT_TRUE(mgr.getSaveProcessorParamThread()->threadIsRunning());
    EXPECT_TRUE(mgr.getCentralControlScheduledTasksThread()->threadIsRunning());
    EXPECT_EQ(mgr.getCentralControlScheduledTasksThread()->threadName(),
              "CCentralControlScheduledTasksThread");
    // The capture threads exist but run only when the debug configuration asks for them.
    ASSERT_NE(mgr.getPowerOnCapturePacketThread(), nullptr);
    ASSERT_NE(mgr.getCaptureDMessageThread(), nullptr);
    EXPECT_FALSE(mgr.getPowerOnCapturePacketThread()->threadIsRunning());
    EXPECT_FALSE(mgr.getCaptureDMessageThread()->threadIsRunning());
    auto* save = mgr.getSaveProcessorParamThread();
    auto* upload = mgr.getActiveUploadDataThread();
    auto* capture = mgr.getPowerOnCapturePacketThread();
    auto* dmesg = mgr.getCaptureDMessageThread();
    auto* tasks = mgr.getCentralControlScheduledTasksThread();
    mgr.init();
    mgr.startThreadAfterLoadParam();
    EXPECT_EQ(mgr.getSaveProcessorParamThread(), save);
    EXPECT_EQ(mgr.getActiveUploadDataThread(), upload);
    EXPECT_EQ(mgr.getPowerOnCapturePacketThread(), capture);
    EXPECT_EQ(mgr.getCaptureDMessageThread(), dmesg);
    EXPECT_EQ(mgr.getCentralControlScheduledTasksThread(), tasks);
}

namespace {
class DoneEvent : public CBaseEvent, public CEventCreator {
  public:
    DoneEvent() : CBaseEvent(APP_EVENT_IMAGE, this) {}
    void eventDone(std::shared_ptr<CBaseEvent>) override { done.set_value(); }
    std::promise<void> done;
};
}  // namespace

TEST(CThreadManager, CentralControlBoardIsRegisteredWithTheSubBoardFactory) {
    ASSERT_EQ(CSubBoardFactory::families().count(ESubBoardID_CentralControl), 1u);
    EXPECT_EQ(static_cast<int>(ESubBoardID_CentralControl), 250);
    EXPECT_EQ(CSubBoardFactory::families().at(ESubBoardID_CentralControl), EBoardSET_CentralControl);
    EXPECT_EQ(static_cast<int>(EBoardSET_CentralControl), 11);
    ASSERT_EQ(CSubBoardFactory::creators().count(ESubBoardID_CentralControl), 1u);
}

TEST(CCenterManager, OwnsARunningWorkerPoolAndTheThreadManager) {
    // The central manager lives to the end of the process: so does its device root.
    static TempDeviceRoot root;
    CCenterManager& center = CCenterManager::getInstance();
    EXPECT_EQ(&center, &CCenterManager::getInstance());
    ASSERT_NE(center.getWorkerManager(), nullptr);
    ASSERT_NE(center.getThreadManager(), nullptr);
    // The getters hand out the same objects every time.
    EXPECT_EQ(center.getWorkerManager(), CCenterManager::getInstance().getWorkerManager());
    // The history database is opened under the device root.
    ASSERT_NE(center.getStorageManager(), nullptr);
    EXPECT_NE(center.getStorageManager()->getSqliteStorage(), nullptr);
    EXPECT_TRUE(root.exists("/data/local/videoProcessor/OrrerySqlite.db"));

    auto ev = std::make_shared<DoneEvent>();
    auto done = ev->done.get_future();
    EXPECT_TRUE(center.getWorkerManager()->run(ev, EVENT_RUN_ASYNC));
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
