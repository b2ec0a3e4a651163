// The mirror's paint on the main thread: a 1080p frame stretched over a window the size of monitor 1, and
// a conversion of the same frame alone as the baseline.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <vector>

#include "platform/PictureView.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::unique_ptr<platform::Bitmap> Frame() {
    std::vector<std::uint8_t> bytes(platform::Bitmap::RowLength(kWidth, 24) * kHeight);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 13);
    return platform::Bitmap::CreateFrom(kWidth, -kHeight, 24, 1, bytes.data(), bytes.size());
}

// The baseline: the frame converted to the window system's 32-bit format, unscaled.
void ConvertFrame(benchmark::State& state) {
    const auto frame = Frame();
    const QImage image(frame->Bits(), kWidth, kHeight, qsizetype(frame->Stride()), QImage::Format_BGR888);
    for (auto _ : state) benchmark::DoNotOptimize(image.convertToFormat(QImage::Format_RGB32));
}

void PaintMirror(benchmark::State& state) {
    platform::PictureView view;
    view.SetPictureLayout({true, false, false});
    view.resize(int(state.range(0)), int(state.range(1)));
    {
        std::lock_guard hold(view.Picture().Lock());
        view.Picture().Assign(Frame());
    }
    QPixmap target(view.size());
    for (auto _ : state) {
        view.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}

// Every paint after a new frame, as during playback: two frames take turns in the picture.
void PaintMirrorNewFrame(benchmark::State& state) {
    platform::PictureView view;
    view.SetPictureLayout({true, false, false});
    view.resize(int(state.range(0)), int(state.range(1)));
    std::unique_ptr<platform::Bitmap> other = Frame();
    {
        std::lock_guard hold(view.Picture().Lock());
        view.Picture().Assign(Frame());
    }
    QPixmap target(view.size());
    for (auto _ : state) {
        {
            std::lock_guard hold(view.Picture().Lock());
            other = view.Picture().Assign(std::move(other));
        }
        view.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}

}  // namespace

BENCHMARK(ConvertFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintMirror)->Args({1280, 1024})->Args({500, 294})->Unit(benchmark::kMillisecond);
BENCHMARK(PaintMirrorNewFrame)->Args({1280, 1024})->Args({500, 294})->Unit(benchmark::kMillisecond);
