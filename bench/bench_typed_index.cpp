#include <benchmark/benchmark.h>

#include "runtime/common/TypedIndex.h"

// Interval conversions sit on the path of every paced output frame.
static void BM_FrameIntervalConversion(benchmark::State& state) {
    uint32_t us = 0;
    for (auto _ : state) {
        CFpgaFrameIntervalMs b;
        b = CframeIntervalUs(us += 1000);
        CframeIntervalUs back;
        back = b;
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_FrameIntervalConversion);

BENCHMARK_MAIN();
