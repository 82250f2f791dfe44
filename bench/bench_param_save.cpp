// Parameter saving under load: a burst of setter calls costs one write per object, and the
// data-manager thread answers as fast while a large batch is being written as when nothing is.
//
//   bench_param_save --benchmark_counters_tabular=true
//
// BM_SetterBurst: "batches" and "writesPerObject" must both stay 1 (the backup tree shows how
// many times each object was written: one write leaves only "_backup1").
// BM_DataManagerRoundTrip/0 (idle) and /1 (while saving): the round trip of a task posted to the
// data-manager thread; the two should be of the same order.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "module/base/paramStore/CDualBackupParamStore.h"
#include "module/base/paramStore/CSaveProcessorParamThread.h"
#include "module/base/simulator/CBasicData.h"
#include "module/base/simulator/CDeviceSimulatorHelper.h"
#include "module/base/simulator/CSecurityData.h"
#include "utils/config/CConfigure.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBurstCalls = 10000;
constexpr int kBulkObjects = 50;
constexpr auto kSettle = std::chrono::milliseconds(1500);

// A fresh device root for one run.
struct BenchRoot {
    std::string path;
    BenchRoot() {
        char pattern[] = "/tmp/trellan-bench-XXXXXX";
        path = ::mkdtemp(pattern);
        ::setenv("DEVICE_ROOT", path.c_str(), 1);
        ::setenv("DEVICE_EMULATED", "1", 1);
    }
    ~BenchRoot() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Counts the save thread's batch lines; nothing else is printed.
class BatchCounter : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::atomic<int> batches{0};

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (std::string_view(msg.payload.data(), msg.payload.size()).find("saveParam end cost") !=
            std::string_view::npos) {
            ++batches;
        }
    }
    void flush_() override {}
};

std::shared_ptr<BatchCounter> installCounter() {
    auto counter = std::make_shared<BatchCounter>();
    auto logger = std::make_shared<spdlog::logger>("bench", counter);
    logger->set_level(spdlog::level::info);
    spdlog::set_default_logger(logger);
    return counter;
}

int writesOf(const IBaseStoreParam& param) {
    const std::string base =
        CDualBackupParamStore::backupBaseOf(param.getStorePath(), CConfigure().getSaveProcessorParamPath());
    return (fs::exists(base + "_backup1") ? 1 : 0) + (fs::exists(base + "_backup") ? 1 : 0);
}

template <class Pred>
void waitUntil(Pred pred) {
    while (!pred()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void BM_SetterBurst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchRoot root;
        auto counter = installCounter();
        CDeviceSimulatorHelper helper(nullptr, CConfigure().getSaveProcessorParamPath());
        helper.SetDeviceParamReady(1);
        CSaveProcessorParamThread saver;
        saver.startThread();
        CBasicData& basic = *helper.getBasicData();
        CSecurityData& security = *helper.getSecurityData();
        state.ResumeTiming();

        // What a host does when it sets many values in a row: each handler changes memory and
        // queues the objects it changed.
        for (int i = 0; i < kBurstCalls; ++i) {
            if (i % 2 == 0) {
                basic.SetDeviceName("Hall " + std::to_string(i));
            } else {
                tagSSerialNum serial;
                serial.data[0] = static_cast<uint8_t>(i);
                security.SetSerialNum(serial);
            }
            SStoreParamItem({&basic, &security}, {}, false).activeSaveThread();
        }

        state.PauseTiming();
        waitUntil([&] { return counter->batches.load() >= 1; });
        std::this_thread::sleep_for(kSettle);  // a second batch would show up here
        state.counters["batches"] = counter->batches.load();
        state.counters["writesPerObject"] = std::max(writesOf(basic), writesOf(security));
        saver.notifyAndWaitThreadStop();
        state.ResumeTiming();
    }
    state.counters["setterCalls"] = kBurstCalls;
}
BENCHMARK(BM_SetterBurst)->Iterations(3)->Unit(benchmark::kMillisecond);

// A parameter object with a large value, so a batch takes a while to write.
class BulkParam : public IBaseStoreParam {
  public:
    BulkParam(const std::string& dir, int index)
        : IBaseStoreParam(dir, dir + "/bulk" + std::to_string(index)) {}
    bool paramToJson(nlohmann::json& value) override {
        for (int i = 0; i < kEntries; ++i) {
            value["entry" + std::to_string(i)] = {
                {"name", "layer " + std::to_string(i)}, {"x", i}, {"y", -i}};
        }
        return true;
    }
    bool loadParamFromJson(const nlohmann::json&) override { return true; }

  private:
    static constexpr int kEntries = 500;
};

void BM_DataManagerRoundTrip(benchmark::State& state) {
    const bool saving = state.range(0) != 0;
    BenchRoot root;
    auto counter = installCounter();
    CSaveProcessorParamThread::setParamReadyGate([] { return true; });
    CSaveProcessorParamThread saver;
    saver.startThread();
    CDataManager dataManager;
    dataManager.startThread();
    const std::string dir = CConfigure().getSaveProcessorParamPath() + "/bulk";
    std::vector<std::unique_ptr<BulkParam>> params;
    std::set<IBaseStoreParam*> all;
    for (int i = 0; i < kBulkObjects; ++i) {
        params.push_back(std::make_unique<BulkParam>(dir, i));
        all.insert(params.back().get());
    }
    std::atomic<bool> stop{false};
    // Keeps the save thread writing large batches for the whole measurement.
    std::thread feeder([&] {
        while (saving && !stop.load()) {
            const int before = counter->batches.load();
            SStoreParamItem(all, {}, true).activeSaveThread();
            while (!stop.load() && counter->batches.load() == before) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    if (saving) {
        waitUntil([&] { return counter->batches.load() >= 1; });
    }
    for (auto _ : state) {
        std::atomic<bool> ran{false};
        dataManager.post([&ran] { ran = true; });
        while (!ran.load()) {
        }
    }
    stop = true;
    feeder.join();
    state.counters["batchesWritten"] = counter->batches.load();
    dataManager.notifyAndWaitThreadStop();
    saver.notifyAndWaitThreadStop();
    CSaveProcessorParamThread::setParamReadyGate(nullptr);
}
BENCHMARK(BM_DataManagerRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
