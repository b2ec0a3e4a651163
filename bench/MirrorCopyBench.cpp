// One frame into the mirror picture (a new bitmap of its header, one block copy, the swap) against memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/Picture.h"
#include "video/CopyFrameToPicture.h"

namespace {

std::size_t FrameBytes(const benchmark::State& state) {
    return platform::Bitmap::RowLength(int(state.range(0)), 24) * std::size_t(state.range(1));
}

// The baseline: the same bytes into a destination that already exists.
void Memcpy(benchmark::State& state) {
    const std::size_t size = FrameBytes(state);
    std::vector<std::uint8_t> source(size, 7), target(size);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), size);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void CopyFrameToPicture(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::size_t size = FrameBytes(state);
    const auto type = engine::Rgb24VideoType(width, height, int(platform::Bitmap::RowLength(width, 24)), 333333);
    std::vector<std::uint8_t> source(size, 7);
    platform::TPicture picture;
    video::FrameCopier copier;
    for (auto _ : state) {
        std::lock_guard hold(picture.Lock());
        copier.Copy([&] { return std::optional(type); }, &picture, source.data(), int(size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

// What the frame copy would cost with a fresh block of megabytes per frame: the page faults of new storage.
void CopyIntoFreshBitmap(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::size_t size = FrameBytes(state);
    std::vector<std::uint8_t> source(size, 7);
    for (auto _ : state) {
        auto bitmap = platform::Bitmap::CreateFrom(width, -height, 24, 1, source.data(), size);
        benchmark::DoNotOptimize(bitmap->Bits());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void FrameSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({1280, 720})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(Memcpy)->Apply(FrameSizes);
BENCHMARK(CopyFrameToPicture)->Apply(FrameSizes);
BENCHMARK(CopyIntoFreshBitmap)->Apply(FrameSizes);
