#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "TestParam.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "platform/Clock.h"
#include "support/TempDeviceRoot.h"
#include "utils/config/CConfigure.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Counts how often the save thread turned it into JSON (one count per write).
class CCountingParam : public CTestParam {
  public:
    using CTestParam::CTestParam;
    bool paramToJson(nlohmann::json& value) override {
        ++writes;
        return CTestParam::paramToJson(value);
    }
    std::atomic<int> writes{0};
};

using CTestSaveThread = CSaveProcessorParamThread;

// A waiter on the manual clock counts itself as sleeping a moment before it reads its deadline;
// advancing the clock in that moment would push the deadline out, so the tests let it settle.
constexpr auto kSettle = 5ms;

template <typename F>
bool waitUntil(F f, std::chrono::milliseconds limit = 20000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class SaveThreadTest : public ::testing::Test {
  protected:
    SaveThreadTest() {
        platform::setClock(&clock);
        CSaveProcessorParamThread::setParamReadyGate([this] { return ready.load(); });
    }
    ~SaveThreadTest() override {
        thread.reset();
        CSaveProcessorParamThread::setParamReadyGate(nullptr);
        platform::setClock(nullptr);
    }

    void start() {
        thread = std::make_unique<CTestSaveThread>();
        thread->startThread();
        ASSERT_TRUE(waitUntil([&] { return clock.sleepers() == 1; }));
        std::this_thread::sleep_for(kSettle);
    }
    // Hands over a request and waits until the thread has seen it and waits again.
    void request(const SStoreParamItem& item) {
        auto c = thread->cycles();
        item.activeSaveThread();
        ASSERT_TRUE(waitUntil([&] { return thread->cycles() > c && clock.sleepers() == 1; }));
        std::this_thread::sleep_for(kSettle);
    }
    // Lets a quiet second pass and waits until that cycle is over.
    void quietSecond() {
        auto c = thread->cycles();
        std::this_thread::sleep_for(kSettle);
        clock.advance(kQuiet);
        ASSERT_TRUE(waitUntil([&] { return thread->cycles() > c && clock.sleepers() == 1; }));
        std::this_thread::sleep_for(kSettle);
    }
    // Plain objects must outlive the thread, as they outlive their requests in the service.
    CCountingParam* make(const std::string& name) {
        auto dir = CConfigure().getSaveProcessorParamPath() + "/t";
        params.push_back(std::make_unique<CCountingParam>(dir, dir + "/" + name + ".json"));
        return params.back().get();
    }
    std::shared_ptr<CCountingParam> makeShared(const std::string& name) {
        auto dir = CConfigure().getSaveProcessorParamPath() + "/t";
        return std::make_shared<CCountingParam>(dir, dir + "/" + name + ".json");
    }

    static constexpr auto kQuiet = CSaveProcessorParamThread::kQuietPeriod;
    TempDeviceRoot root;
    platform::ManualClock clock;
    std::atomic<bool> ready{true};
    std::vector<std::unique_ptr<CCountingParam>> params;
    std::unique_ptr<CTestSaveThread> thread;
};

TEST_F(SaveThreadTest, DeferredRequestsCoalesceUntilAQuietSecond) {
    start();
    auto a = make("a"), b = make("b");
    for (int i = 0; i < 4; ++i) {
        request(SStoreParamItem({a, i % 2 ? b : nullptr}, {}, false));
        clock.advance(500ms);
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(fs::exists(a->getStorePath()));
    quietSecond();
    EXPECT_EQ(a->writes, 1);
    EXPECT_EQ(b->writes, 1);
    EXPECT_TRUE(fs::exists(a->getStorePath()));
    quietSecond();
    EXPECT_EQ(a->writes, 1);  // nothing pending any more
}

TEST_F(SaveThreadTest, RequestsThatNeverPauseAreWrittenWithinTheUpperBound) {
    start();
    auto a = make("a");
    const auto step = 500ms;
    const int steps = static_cast<int>(CSaveProcessorParamThread::kMaxDeferral / step) + 2;
    for (int i = 0; i < steps; ++i) {
        request(SStoreParamItem({a}, {}, false));
        clock.advance(step);
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(a->writes, 1) << "the first request was written although no quiet second came";
    EXPECT_TRUE(fs::exists(a->getStorePath()));
}

TEST_F(SaveThreadTest, ImmediateRequestWritesEverythingPendingAtOnce) {
    start();
    auto a = make("a"), b = make("b");
    request(SStoreParamItem({a}, {}, false));
    request(SStoreParamItem({b}, {}, true));
    EXPECT_EQ(a->writes, 1);
    EXPECT_EQ(b->writes, 1);
}

TEST_F(SaveThreadTest, ALaterDeferredRequestMakesTheBatchWaitAgain) {
    thread = std::make_unique<CTestSaveThread>();
    auto a = make("a"), b = make("b");
    // Both requests are in before the thread first looks.
    thread->setParamItemNew(SStoreParamItem({a}, {}, true));
    thread->setParamItemNew(SStoreParamItem({b}, {}, false));
    thread->startThread();
    ASSERT_TRUE(waitUntil([&] { return thread->cycles() >= 1 && clock.sleepers() == 1; }));
    EXPECT_EQ(a->writes, 0);
    quietSecond();
    EXPECT_EQ(a->writes, 1);
    EXPECT_EQ(b->writes, 1);
}

TEST_F(SaveThreadTest, NothingIsWrittenBeforeParametersAreReady) {
    ready = false;
    start();
    auto a = make("a");
    for (int i = 0; i < 5; ++i) {
        request(SStoreParamItem({a}, {}, i == 2));
        quietSecond();
    }
    EXPECT_EQ(a->writes, 0);
    EXPECT_FALSE(fs::exists(a->getStorePath()));
    ready = true;
    quietSecond();
    EXPECT_EQ(a->writes, 1);
}

TEST_F(SaveThreadTest, AnObjectIsWrittenOncePerBatchHoweverItWasQueued) {
    start();
    auto a = make("a");
    auto shared = makeShared("s");
    for (int i = 0; i < 10; ++i) {
        request(SStoreParamItem({a}, {shared}, false));
    }
    // The same object as plain pointer and as shared pointer.
    request(SStoreParamItem({shared.get()}, {shared}, false));
    quietSecond();
    EXPECT_EQ(a->writes, 1);
    EXPECT_EQ(shared->writes, 1);
}

TEST_F(SaveThreadTest, RetiredSharedObjectIsNotWrittenAndIsReleased) {
    start();
    auto shared = makeShared("s");
    std::weak_ptr<CCountingParam> watch = shared;
    request(SStoreParamItem({}, {shared}, false));
    shared->m_bStoreEnabled = false;
    shared.reset();
    quietSecond();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(fs::exists(CConfigure().getSaveProcessorParamPath() + "/t/s.json"));
}

TEST_F(SaveThreadTest, HeldSaveLockKeepsTheThreadOut) {
    start();
    auto a = make("a");
    {
        std::unique_lock<std::mutex> hold(thread->m_saveParamMutex);
        request(SStoreParamItem({a}, {}, false));
        clock.advance(kQuiet);
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(a->writes, 0);
    }
    ASSERT_TRUE(waitUntil([&] { return a->writes == 1; }));
}

TEST_F(SaveThreadTest, FailedWriteIsQueuedOnceMore) {
    start();
    auto a = make("a");
    fs::create_directories(a->getStorePath() + "/blocked");  // the file cannot be created
    request(SStoreParamItem({a}, {}, false));
    quietSecond();
    EXPECT_EQ(a->writes, 1);
    quietSecond();
    EXPECT_EQ(a->writes, 2);  // the one retry
    quietSecond();
    EXPECT_EQ(a->writes, 2);  // then given up

    fs::remove_all(a->getStorePath());
    request(SStoreParamItem({a}, {}, true));
    EXPECT_EQ(a->writes, 3);
    EXPECT_TRUE(fs::is_regular_file(a->getStorePath()));
}

TEST_F(SaveThreadTest, PendingSavesAreWrittenWhenTheThreadStops) {
    start();
    auto a = make("a");
    request(SStoreParamItem({a}, {}, false));
    thread.reset();
    EXPECT_EQ(a->writes, 1);
    EXPECT_TRUE(fs::exists(a->getStorePath()));
}

TEST_F(SaveThreadTest, ObjectNotifiesTheThreadItself) {
    start();
    auto a = make("a");
    auto c = thread->cycles();
    a->notifySaveThread();
    ASSERT_TRUE(waitUntil([&] { return thread->cycles() > c && clock.sleepers() == 1; }));
    quietSecond();
    EXPECT_EQ(a->writes, 1);
}

}  // namespace

#include "runtime/thread/CThreadManager.h"

namespace {

TEST(SaveThreadManager, ThreadManagerBuildsAndStartsTheSaveThread) {
    TempDeviceRoot root;
    CThreadManager mgr;
    mgr.init();
    auto* save = mgr.getSaveProcessorParamThread();
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->threadIsRunning());
    EXPECT_EQ(save->threadName(), "CSaveProcessorParamThread");
}

}  // namespace
