#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <string>

#include "runtime/messager/SelfMessager.h"

// Board hot-plug, layer-size and monitoring notices all cross the bus; these show what one publish
// costs with a typical handful of subscribers.

namespace {

struct SBenchMsg {
    int slot = 0;
    int width = 0;
    int height = 0;
};

std::atomic<long> g_delivered{0};

void subscribe(const std::string& topic, int subscribers) {
    static int owners[64];
    for (int i = 0; i < subscribers; ++i) {
        SelfMessager::subcribeObj<SBenchMsg>(
            topic, SMsgObj<SBenchMsg>({2, 2}, &owners[i], [](SBenchMsg& m) { g_delivered += m.slot; }));
    }
}

void unsubscribe(const std::string& topic, int subscribers) {
    static int owners[64];
    for (int i = 0; i < subscribers; ++i) {
        SelfMessager::unSubscribe<SBenchMsg>(topic, SMsgObj<SBenchMsg>({}, &owners[i], nullptr));
    }
}

void drain() {
    std::promise<void> done;
    SelfMessager::get_messager_thread().addFun2Thread([&] { done.set_value(); });
    done.get_future().wait();
}

}  // namespace

// Synchronous publish: subscribers run on the publisher's thread.
static void BM_PublishSync(benchmark::State& state) {
    const std::string topic = "bench_sync_" + std::to_string(state.range(0));
    subscribe(topic, static_cast<int>(state.range(0)));
    SBenchMsg msg{1, 1920, 1080};
    for (auto _ : state) {
        SelfMessager::publish_sync(topic, msg);
    }
    state.SetItemsProcessed(state.iterations());
    unsubscribe(topic, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PublishSync)->Arg(1)->Arg(4)->Arg(16);

// Asynchronous publish, timed until the delivery thread has delivered every message.
static void BM_PublishAsyncDelivered(benchmark::State& state) {
    const std::string topic = "bench_async_" + std::to_string(state.range(0));
    subscribe(topic, static_cast<int>(state.range(0)));
    SBenchMsg msg{1, 1920, 1080};
    for (auto _ : state) {
        SelfMessager::publish(topic, msg);
    }
    drain();
    state.SetItemsProcessed(state.iterations());
    unsubscribe(topic, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PublishAsyncDelivered)->Arg(1)->Arg(4)->Arg(16)->UseRealTime();

// Publishing on a topic nobody listens to.
static void BM_PublishUnsubscribedTopic(benchmark::State& state) {
    SBenchMsg msg{1, 1920, 1080};
    for (auto _ : state) {
        SelfMessager::publish(std::string("bench_nobody"), msg);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublishUnsubscribedTopic);

BENCHMARK_MAIN();
