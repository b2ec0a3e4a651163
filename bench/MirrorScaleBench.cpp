// The mirror's scaling of one frame at paint time against the nearest-pixel scaler it replaced, same sizes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BaselineRatio.h"
#include "bench/baseline/NearestPictureScaler.h"
#include "bench/baseline/WholeFrameScaler.h"
#include "bench/baseline/WidenFirstScale.h"
#include "platform/PictureScaler.h"

namespace {

std::unique_ptr<platform::Bitmap> Frame(int width, int rows) {
    std::vector<std::uint8_t> bytes(platform::Bitmap::RowLength(width, 24) * std::size_t(rows));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 13);
    return platform::Bitmap::CreateFrom(width, -rows, 24, 1, bytes.data(), bytes.size());
}

// Arguments: frame width and height, window width and height.
void ScaleMirrorFrame(benchmark::State& state) {
    const auto frame = Frame(int(state.range(0)), int(state.range(1)));
    const QRect window(0, 0, int(state.range(2)), int(state.range(3)));
    bench::NearestPictureScaler nearest;
    platform::PictureScaler filtered;
    bench::RunAgainstBaseline(
        state, [&] { benchmark::DoNotOptimize(nearest.Render(*frame, window, window).constBits()); },
        [&] { benchmark::DoNotOptimize(filtered.Render(*frame, window, window).constBits()); });
}

// The same frames through today's paint (widened in bands of what each band of the picture reads, so that the
// widened rows are still in the cache when the scaler reads them) against widening the whole frame first.
void ScaleMirrorFrameInBands(benchmark::State& state) {
    const auto frame = Frame(int(state.range(0)), int(state.range(1)));
    const QRect window(0, 0, int(state.range(2)), int(state.range(3)));
    bench::WholeFrameScaler whole;
    platform::PictureScaler banded;
    bench::RunAgainstBaseline(
        state, [&] { benchmark::DoNotOptimize(whole.Render(*frame, window.size()).constBits()); },
        [&] { benchmark::DoNotOptimize(banded.Render(*frame, window, window).constBits()); });
}

// Today's paint against the same bands through the kernel that widened every row a band read before scaling.
void ScaleMirrorFrameRowsFirst(benchmark::State& state) {
    const auto frame = Frame(int(state.range(0)), int(state.range(1)));
    const QRect window(0, 0, int(state.range(2)), int(state.range(3)));
    const pixels::BgrRows source{frame->Bits(), std::ptrdiff_t(frame->Stride()), frame->Width(), frame->Rows()};
    QImage widenFirst(window.size(), QImage::Format_RGB32);
    std::vector<std::uint8_t> scratch;
    platform::PictureScaler rowsFirst;
    bench::RunAgainstBaseline(
        state,
        [&] {
            bench::WidenFirstScaleInBands(source, window.width(), window.height(),
                                          {0, 0, window.width(), window.height()}, widenFirst.bits(),
                                          widenFirst.bytesPerLine(), scratch);
            benchmark::DoNotOptimize(widenFirst.constBits());
        },
        [&] { benchmark::DoNotOptimize(rowsFirst.Render(*frame, window, window).constBits()); });
}

}  // namespace

BENCHMARK(ScaleMirrorFrameRowsFirst)
    ->Args({3840, 2160, 1280, 1024})
    ->Args({1920, 1080, 1280, 1024})
    ->Args({2560, 1440, 1280, 1024})
    ->Args({3840, 2160, 1280, 800})
    ->Args({3840, 2160, 1280, 700})
    ->Args({1920, 1080, 1000, 400})
    ->Args({1920, 1080, 700, 350})
    ->Args({1920, 1080, 500, 281})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(ScaleMirrorFrameInBands)
    ->Args({1920, 1080, 1280, 1024})
    ->Args({1280, 720, 1280, 1024})
    ->Args({3840, 2160, 1280, 1024})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(ScaleMirrorFrame)
    ->Args({1920, 1080, 1280, 1024})
    ->Args({1920, 1080, 500, 294})
    ->Args({1280, 720, 1280, 1024})
    ->Args({1280, 720, 1920, 1080})
    ->Args({3840, 2160, 1280, 1024})
    ->Unit(benchmark::kMillisecond);
