#include <gtest/gtest.h>

#include <future>

#include "runtime/app/CCenterManager.h"
#include "runtime/thread/CThreadManager.h"
#include "runtime/worker/CWorkerManager.h"
#include "utils/capture/CCaptureDMessageThread.h"
#include "utils/capture/CPowerOnCapturePacketThread.h"

TEST(CThreadManager, StartsEmptyAndInitTwiceChangesNothing) {
    CThreadManager mgr;
    EXPECT_EQ(mgr.getSaveProcessorParamThread(), nullptr);
    mgr.init();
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

TEST(CCenterManager, OwnsARunningWorkerPoolAndTheThreadManager) {
    CCenterManager& center = CCenterManager::getInstance();
    EXPECT_EQ(&center, &CCenterManager::getInstance());
    ASSERT_NE(center.getWorkerManager(), nullptr);
    ASSERT_NE(center.getThreadManager(), nullptr);
    // The getters hand out the same objects every time.
    EXPECT_EQ(center.getWorkerManager(), CCenterManager::getInstance().getWorkerManager());

    auto ev = std::make_shared<DoneEvent>();
    auto done = ev->done.get_future();
    EXPECT_TRUE(center.getWorkerManager()->run(ev, EVENT_RUN_ASYNC));
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
