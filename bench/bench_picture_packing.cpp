// Packing a full-screen picture into the FPGA's pixel formats: eight row bands on eight threads
// against one range on the calling thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Picture.h"
#include "utils/picture/CSkiaPicture.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kMaxBytesPerPixel = 5;

CSkiaPicture& picture() {
    static CSkiaPicture pic = [] {
        auto b = platform::gfx::Bitmap::allocate(kWidth, kHeight);
        for (size_t i = 0; i < b.pixels->size(); ++i) {
            (*b.pixels)[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
        }
        return CSkiaPicture(b);
    }();
    return pic;
}

void BM_PackEightBands(benchmark::State& state) {
    std::vector<unsigned char> out(static_cast<size_t>(kWidth) * kHeight * kMaxBytesPerPixel);
    auto format = static_cast<unsigned char>(state.range(0));
    for (auto _ : state) {
        picture().MultiThreadingReadPicData(kWidth, kHeight, out.data(), format);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PackOneRange(benchmark::State& state) {
    std::vector<unsigned char> out(static_cast<size_t>(kWidth) * kHeight * kMaxBytesPerPixel);
    auto format = static_cast<unsigned char>(state.range(0));
    for (auto _ : state) {
        picture().MultiThreadingReadPicData(kWidth, 0, 0, kHeight, out.data(), format);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(BM_PackEightBands)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackOneRange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
