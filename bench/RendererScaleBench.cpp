// The X11 renderer's picture step per frame, BGR in and BGRx out at the window's size: libyuv's widening and
// scaling in one element against the chain it replaced (videoscale on 24-bit BGR, then a widening), both with
// the same number of threads.
#include <benchmark/benchmark.h>

#include <gst/check/gstharness.h>
#include <gst/gst.h>

#include <string>
#include <vector>

#include "bench/BaselineRatio.h"
#include "bench/baseline/LegacyWidenElement.h"
#include "bench/baseline/WidenFirstScale.h"
#include "engine/elements/BgrToVisualElement.h"
#include "engine/GstPtr.h"
#include "pixels/BgrWidenScale.h"

namespace {

std::string Caps(const char* format, std::int64_t width, std::int64_t height) {
    return std::string("video/x-raw,format=") + format + ",width=" + std::to_string(width) +
           ",height=" + std::to_string(height) + ",framerate=30/1,pixel-aspect-ratio=1/1";
}

// A harness around description, fed frames of inCaps.
struct Chain {
    Chain(const std::string& description, const std::string& inCaps)
        : harness(gst_harness_new_parse(description.c_str())) {
        gst_harness_set_src_caps_str(harness, inCaps.c_str());
    }
    ~Chain() { gst_harness_teardown(harness); }
    void Frame(GstBuffer* input) {
        gst_harness_push(harness, gst_buffer_ref(input));
        engine::BufferPtr output(gst_harness_pull(harness));
        benchmark::DoNotOptimize(output.get());
    }
    GstHarness* harness;
};

// Arguments: frame width and height, window width and height, threads.
void RenderFrame(benchmark::State& state) {
    gst_init(nullptr, nullptr);
    engine::RegisterBgrToVisualElement();
    bench::RegisterLegacyWidenElement();
    const auto inWidth = state.range(0), inHeight = state.range(1), outWidth = state.range(2),
               outHeight = state.range(3);
    const std::string threads = std::to_string(state.range(4));
    const std::string inCaps = Caps("BGR", inWidth, inHeight);
    Chain before("videoscale add-borders=false n-threads=" + threads +
                     " ! capsfilter caps=" + Caps("BGR", outWidth, outHeight) + " ! " + bench::kLegacyWidenFactory,
                 inCaps);
    Chain after(std::string(engine::kBgrToVisualFactory) + " n-threads=" + threads +
                    " ! capsfilter caps=" + Caps("BGRx", outWidth, outHeight),
                inCaps);
    engine::BufferPtr input(gst_buffer_new_allocate(nullptr, gsize(GST_ROUND_UP_4(inWidth * 3) * inHeight), nullptr));
    gst_buffer_memset(input.get(), 0, 0x5a, gst_buffer_get_size(input.get()));
    bench::RunAgainstBaseline(
        state, [&] { before.Frame(input.get()); }, [&] { after.Frame(input.get()); });
}

// The element's own step, the frame split over row workers, against the same split as it was (each worker's share
// widened at once, every row it read, then scaled): what bands within a share and shrinking rows first save.
// Arguments as RenderFrame's.
void WidenScaleFrame(benchmark::State& state) {
    const int inWidth = int(state.range(0)), inHeight = int(state.range(1)), outWidth = int(state.range(2)),
              outHeight = int(state.range(3));
    const auto threads = unsigned(state.range(4));
    const std::ptrdiff_t inStride = GST_ROUND_UP_4(inWidth * 3), outStride = std::ptrdiff_t(outWidth) * 4;
    std::vector<std::uint8_t> input(std::size_t(inStride) * std::size_t(inHeight)),
        output(std::size_t(outStride) * std::size_t(outHeight));
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = std::uint8_t(i * 13);
    const pixels::BgrRows source{input.data(), inStride, inWidth, inHeight};
    const pixels::BgrxRows target{output.data(), outStride, outWidth, outHeight};
    bench::WidenFirstFrame before(threads);
    pixels::BgrWidenScale after(threads);
    bench::RunAgainstBaseline(
        state,
        [&] {
            before.Run(source, target);
            benchmark::DoNotOptimize(output.data());
        },
        [&] {
            after.Run(source, target);
            benchmark::DoNotOptimize(output.data());
        });
}

}  // namespace

BENCHMARK(WidenScaleFrame)
    ->ArgNames({"in_w", "in_h", "out_w", "out_h", "threads"})
    ->Args({3840, 2160, 1920, 1080, 1})
    ->Args({3840, 2160, 1920, 1080, 2})
    ->Args({1920, 1080, 1280, 1024, 1})
    ->Args({1920, 1080, 1280, 1024, 2})
    ->Args({2560, 1440, 1920, 1080, 1})
    ->Args({2560, 1440, 1920, 1080, 2})
    ->Args({3840, 2160, 1280, 1024, 1})
    ->Args({1920, 1080, 500, 281, 1})
    ->Args({1920, 1080, 700, 350, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(RenderFrame)
    ->ArgNames({"in_w", "in_h", "out_w", "out_h", "threads"})
    ->Args({1280, 720, 1920, 1080, 1})
    ->Args({1280, 720, 1920, 1080, 2})
    ->Args({1920, 1080, 1920, 1080, 1})
    ->Args({1920, 1080, 1920, 1080, 2})
    ->Args({1920, 1080, 1280, 1024, 2})
    ->Args({1920, 1080, 500, 281, 2})
    ->Args({2560, 1440, 1920, 1080, 2})
    ->Args({3840, 2160, 1920, 1080, 1})
    ->Args({3840, 2160, 1920, 1080, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
