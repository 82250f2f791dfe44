#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/messager/SelfMessager.h"
#include "support/CapturedLog.h"

namespace msgtest {
struct SHotPlug {
    int slot = 0;
};
struct SReset {
    int value = 0;
};
}  // namespace msgtest

template <>
struct SMsgDefaultTopic<msgtest::SReset> {
    static const char* topic() { return "testFactoryReset"; }
};

namespace {

using namespace std::chrono_literals;
using msgtest::SHotPlug;

// Ordered record of deliveries, shared with subscriber callbacks on any thread.
struct Deliveries {
    void add(const std::string& s) {
        std::lock_guard<std::mutex> l(m);
        items.push_back(s);
        threads.push_back(std::this_thread::get_id());
        cv.notify_all();
    }
    bool waitCount(size_t n) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, 5s, [&] { return items.size() >= n; });
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> l(m);
        return items;
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> items;
    std::vector<std::thread::id> threads;
};

// Waits until the delivery thread has run everything queued before this call.
void drainDelivery() {
    std::promise<void> done;
    SelfMessager::get_messager_thread().addFun2Thread([&] { done.set_value(); });
    done.get_future().wait();
}

SMsgObj<SHotPlug> sub(SMsgObjPriority p, const void* owner, Deliveries& d, const std::string& tag) {
    return SMsgObj<SHotPlug>(p, owner, [&d, tag](SHotPlug& m) { d.add(tag + ":" + std::to_string(m.slot)); });
}

}  // namespace

TEST(SelfMessager, SubscribersRunByPriorityThenSubscriptionOrder) {
    Deliveries d;
    int a, b, c, e;
    const std::string topic = "prio";
    SelfMessager::subcribeObj<SHotPlug>(topic, sub({2, 2}, &a, d, "a22"));
    SelfMessager::subcribeObj<SHotPlug>(topic, sub({1, 5}, &b, d, "b15"));
    SelfMessager::subcribeObj<SHotPlug>(topic, sub({2, 2}, &c, d, "c22"));
    SelfMessager::subcribeObj<SHotPlug>(topic, sub({2, 1}, &e, d, "e21"));

    SHotPlug m{7};
    SelfMessager::publish_sync(topic, m);
    EXPECT_EQ(d.get(), (std::vector<std::string>{"b15:7", "e21:7", "a22:7", "c22:7"}));

    SelfMessager::publish(topic, SHotPlug{8});
    ASSERT_TRUE(d.waitCount(8));
    auto all = d.get();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 4, all.end()),
              (std::vector<std::string>{"b15:8", "e21:8", "a22:8", "c22:8"}));
}

TEST(SelfMessager, SynchronousRunsOnCallerAndAsynchronousOnOneOtherThread) {
    Deliveries d;
    int owner;
    SelfMessager::subcribeObj<SHotPlug>("threads", sub({2, 2}, &owner, d, "s"));
    SHotPlug m{1};
    SelfMessager::publish_sync("threads", m);
    EXPECT_EQ(d.threads.at(0), std::this_thread::get_id());

    std::thread other([] { SelfMessager::publish("threads", SHotPlug{2}); });
    other.join();
    SelfMessager::publish("threads", SHotPlug{3});
    ASSERT_TRUE(d.waitCount(3));
    EXPECT_NE(d.threads.at(1), std::this_thread::get_id());
    EXPECT_EQ(d.threads.at(1), d.threads.at(2));
}

TEST(SelfMessager, SynchronousSubscriberMayChangeTheMessage) {
    int first, second;
    std::vector<int> seen;
    const std::string topic = "change";
    SelfMessager::subcribeObj<SHotPlug>(topic,
                                        SMsgObj<SHotPlug>({1, 1}, &first, [](SHotPlug& m) { m.slot *= 10; }));
    SelfMessager::subcribeObj<SHotPlug>(
        topic, SMsgObj<SHotPlug>({2, 2}, &second, [&](SHotPlug& m) { seen.push_back(m.slot); }));
    SHotPlug m{4};
    SelfMessager::publish_sync(topic, m);
    EXPECT_EQ(m.slot, 40);
    EXPECT_EQ(seen, std::vector<int>{40});
}

TEST(SelfMessager, AsynchronousMessagesArriveInPublishOrderAcrossTopics) {
    Deliveries d;
    int owner;
    constexpr int kTopics = 10;
    for (int i = 0; i < kTopics; ++i) {
        SelfMessager::subcribeObj<SHotPlug>("order" + std::to_string(i),
                                            sub({2, 2}, &owner, d, std::to_string(i)));
    }
    std::vector<std::string> expected;
    for (int i = kTopics - 1; i >= 0; --i) {
        SelfMessager::publish("order" + std::to_string(i), SHotPlug{i});
        expected.push_back(std::to_string(i) + ":" + std::to_string(i));
    }
    ASSERT_TRUE(d.waitCount(kTopics));
    EXPECT_EQ(d.get(), expected);
}

TEST(SelfMessager, RemovedSubscriberStillGetsMessagesPublishedBeforeRemoval) {
    Deliveries d;
    int blockerOwner, owner;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> blocking;
    // Hold the delivery thread so the next publish stays queued.
    SelfMessager::subcribeObj<SHotPlug>("blocker", SMsgObj<SHotPlug>({2, 2}, &blockerOwner, [&](SHotPlug&) {
                                            blocking.set_value();
                                            released.wait();
                                        }));
    SelfMessager::subcribeObj<SHotPlug>("late", sub({2, 2}, &owner, d, "late"));
    SelfMessager::publish("blocker", SHotPlug{0});
    blocking.get_future().wait();
    SelfMessager::publish("late", SHotPlug{1});
    SelfMessager::unSubscribe<SHotPlug>("late", SMsgObj<SHotPlug>({9, 9}, &owner, nullptr));
    SelfMessager::publish("late", SHotPlug{2});
    release.set_value();
    drainDelivery();
    EXPECT_EQ(d.get(), std::vector<std::string>{"late:1"});
}

TEST(SelfMessager, UnsubscribeRemovesOnlyTheFirstEntryOfTheOwner) {
    Deliveries d;
    int owner, other;
    const std::string topic = "twice";
    SelfMessager::subcribeObj<SHotPlug>(topic, sub({3, 3}, &owner, d, "second"));
    SelfMessager::subcribeObj<SHotPlug>(topic, sub({1, 1}, &owner, d, "first"));
    SelfMessager::subcribeObj<SHotPlug>(topic, sub({2, 2}, &other, d, "other"));
    SelfMessager::unSubscribe<SHotPlug>(topic, SMsgObj<SHotPlug>({}, &owner, nullptr));
    SHotPlug m{5};
    SelfMessager::publish_sync(topic, m);
    EXPECT_EQ(d.get(), (std::vector<std::string>{"other:5", "second:5"}));

    // Unknown topics and owners are harmless.
    SelfMessager::unSubscribe<SHotPlug>("never-subscribed", SMsgObj<SHotPlug>({}, &owner, nullptr));
    SelfMessager::unSubscribe<SHotPlug>(topic, SMsgObj<SHotPlug>({}, &d, nullptr));
}

TEST(SelfMessager, TopicsAreSeparatePerMessageTypeAndUnknownTopicsDropMessages) {
    Deliveries d;
    int owner;
    SelfMessager::subcribeObj<SHotPlug>("shared-text", sub({2, 2}, &owner, d, "hotplug"));
    SelfMessager::subcribeObj<msgtest::SReset>(
        "shared-text", SMsgObj<msgtest::SReset>({2, 2}, &owner, [&](msgtest::SReset& r) { d.add("reset"); }));
    msgtest::SReset r{1};
    SelfMessager::publish_sync("shared-text", r);
    EXPECT_EQ(d.get(), std::vector<std::string>{"reset"});

    SelfMessager::publish("nobody-listens", SHotPlug{1});
    SHotPlug m{1};
    SelfMessager::publish_sync("nobody-listens", m);
    drainDelivery();
    EXPECT_EQ(d.get(), std::vector<std::string>{"reset"});
}

TEST(SelfMessager, DefaultTopicAndMessagesWithoutContent) {
    Deliveries d;
    int owner;
    SelfMessager::subcribeObj<msgtest::SReset>(SMsgObj<msgtest::SReset>(
        {2, 2}, &owner, [&](msgtest::SReset& r) { d.add("reset" + std::to_string(r.value)); }));
    msgtest::SReset r{3};
    SelfMessager::publish_sync<msgtest::SReset>("testFactoryReset", r);
    SelfMessager::unSubscribe<msgtest::SReset>(SMsgObj<msgtest::SReset>({}, &owner, nullptr));
    SelfMessager::publish_sync<msgtest::SReset>("testFactoryReset", r);

    SelfMessager::subcribeObj<void>("tick", SMsgObj<void>({2, 2}, &owner, [&] { d.add("tick"); }));
    SelfMessager::publish_without_parameter<void>("tick");
    ASSERT_TRUE(d.waitCount(2));
    EXPECT_EQ(d.get(), (std::vector<std::string>{"reset3", "tick"}));
}

TEST(SelfMessager, ThrowingSubscriberIsLoggedAndDeliveryGoesOn) {
    CapturedLog log;
    Deliveries d;
    int bad, good;
    const std::string topic = "throwing";
    SelfMessager::subcribeObj<SHotPlug>(topic, SMsgObj<SHotPlug>({1, 1}, &bad, [](SHotPlug&) {
                                            throw std::runtime_error("subscriber failed");
                                        }));
    SelfMessager::subcribeObj<SHotPlug>(topic, sub({2, 2}, &good, d, "good"));

    SelfMessager::publish(topic, SHotPlug{1});
    SelfMessager::publish(topic, SHotPlug{2});
    ASSERT_TRUE(d.waitCount(2));
    EXPECT_EQ(d.get(), (std::vector<std::string>{"good:1", "good:2"}));
    EXPECT_TRUE(log.waitFor("SelfMessager subscriber of topic throwing threw: subscriber failed", 2));

    // Synchronous delivery is guarded the same way and leaves the bus usable (no read lock left).
    SHotPlug m{3};
    SelfMessager::publish_sync(topic, m);
    EXPECT_EQ(d.get().back(), "good:3");
    SelfMessager::unSubscribe<SHotPlug>(topic, SMsgObj<SHotPlug>({}, &bad, nullptr));
    SelfMessager::publish_sync(topic, m);
    EXPECT_EQ(d.get().size(), 4u);
}

TEST(SelfMessager, AsynchronousSubscriberMayPublishAndSubscribe) {
    Deliveries d;
    int owner;
    SelfMessager::subcribeObj<SHotPlug>("chain-b", sub({2, 2}, &owner, d, "b"));
    SelfMessager::subcribeObj<SHotPlug>(
        "chain-a", SMsgObj<SHotPlug>({2, 2}, &owner, [&](SHotPlug& m) {
            d.add("a");
            SelfMessager::subcribeObj<SHotPlug>("chain-c", sub({2, 2}, &owner, d, "c"));
            SelfMessager::publish("chain-b", SHotPlug{m.slot + 1});
        }));
    SelfMessager::publish("chain-a", SHotPlug{1});
    ASSERT_TRUE(d.waitCount(2));
    EXPECT_EQ(d.get(), (std::vector<std::string>{"a", "b:2"}));
}
