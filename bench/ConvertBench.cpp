// Decoded YUV to the frame tap's BGR: our converter against the path it replaces, on the same frames in the same
// run; the ratios are printed after the table. For 8-bit the baseline is videoconvert to BGR as the engine set it
// up; for deeper layouts it is videoconvert down to 8 bits and then our converter, the branch as it was.
#include <benchmark/benchmark.h>

#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/GstPtr.h"
#include "pixels/UsableCores.h"
#include "engine/elements/YuvToBgrElement.h"

namespace {

// The engine's own setting for videoconvert in front of the tap.
constexpr unsigned kMaxConverterThreads = 4;

std::string FrameCaps(const char* format, int width, int height) {
    return "video/x-raw,format=" + std::string(format) + ",width=" + std::to_string(width) +
           ",height=" + std::to_string(height) + ",framerate=30/1,colorimetry=bt709";
}

// One frame of a test pattern with detail in it, made once per format and size.
engine::BufferPtr TestFrame(const std::string& caps) {
    const std::string description = "videotestsrc num-buffers=1 pattern=smpte ! " + caps + " ! appsink name=out";
    engine::ElementPtr pipeline(gst_parse_launch(description.c_str(), nullptr));
    engine::ElementPtr out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstSample* pulled = nullptr;
    g_signal_emit_by_name(out.get(), "pull-sample", &pulled);
    engine::SamplePtr sample(pulled);
    engine::BufferPtr frame(sample ? gst_buffer_ref(gst_sample_get_buffer(sample.get())) : nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return frame;
}

// The conversion's elements ! BGR ! fakesink, fed from a pad of our own on this thread, so each push is one whole
// conversion.
class ConversionRig {
public:
    ConversionRig(const std::string& conversion, const std::string& caps) {
        pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
        GstElement* converter = gst_parse_bin_from_description(conversion.c_str(), TRUE, nullptr);
        GstElement* format = gst_element_factory_make("capsfilter", nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        engine::CapsPtr bgr(gst_caps_from_string("video/x-raw,format=BGR"));
        g_object_set(format, "caps", bgr.get(), nullptr);
        g_object_set(sink, "sync", FALSE, nullptr);
        gst_bin_add_many(GST_BIN(pipeline_.get()), converter, format, sink, nullptr);
        gst_element_link_many(converter, format, sink, nullptr);
        feed_ = engine::AdoptObject(gst_pad_new("feed", GST_PAD_SRC));
        engine::PadPtr input(gst_element_get_static_pad(converter, "sink"));
        gst_pad_set_active(feed_.get(), TRUE);
        gst_pad_link(feed_.get(), input.get());
        gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
        gst_pad_push_event(feed_.get(), gst_event_new_stream_start("bench"));
        engine::CapsPtr frameCaps(gst_caps_from_string(caps.c_str()));
        gst_pad_push_event(feed_.get(), gst_event_new_caps(frameCaps.get()));
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(feed_.get(), gst_event_new_segment(&segment));
    }
    ~ConversionRig() {
        gst_pad_set_active(feed_.get(), FALSE);
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }
    GstFlowReturn Push(GstBuffer* frame) { return gst_pad_push(feed_.get(), gst_buffer_ref(frame)); }

private:
    engine::ElementPtr pipeline_;
    engine::PadPtr feed_;
};

enum class Path { Ours, Baseline };

// As the engine sets videoconvert up in front of the tap.
std::string VideoconvertStep() {
    return "videoconvert n-threads=" + std::to_string(std::min(pixels::UsableCores(), kMaxConverterThreads));
}

std::string Conversion(Path path, const char* format) {
    const std::string ours = engine::kYuvToBgrFactory;
    if (path == Path::Ours) return ours;
    const GstVideoFormatInfo* layout = gst_video_format_get_info(gst_video_format_from_string(format));
    if (GST_VIDEO_FORMAT_INFO_DEPTH(layout, 0) <= 8) return VideoconvertStep();
    // The 8-bit layout of the same chroma sampling, as videoconvert chose it.
    const char* eightBit = GST_VIDEO_FORMAT_INFO_H_SUB(layout, 1)   ? "I420"
                           : GST_VIDEO_FORMAT_INFO_W_SUB(layout, 1) ? "Y42B"
                                                                    : "Y444";
    return VideoconvertStep() + " ! video/x-raw,format=" + eightBit + " ! " + ours;
}

void Convert(benchmark::State& state, Path path, const char* format) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::string caps = FrameCaps(format, width, height);
    const engine::BufferPtr frame = TestFrame(caps);
    if (!frame) {
        state.SkipWithError("no test frame");
        return;
    }
    ConversionRig rig(Conversion(path, format), caps);
    for (auto _ : state)
        if (rig.Push(frame.get()) != GST_FLOW_OK) {
            state.SkipWithError("the conversion failed");
            break;
        }
    state.SetItemsProcessed(state.iterations());
}

void FrameSizes(benchmark::internal::Benchmark* benchmark) {
    // CPU time of the whole process, so that the converters' own threads count too.
    benchmark->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
    benchmark->MeasureProcessCPUTime()->UseRealTime();
}

// Prints the table as usual and keeps each run's time per frame for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred)
                times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        // The captures' names as clang-format spaces them ("ours / I420"); the rest of the name is the case.
        const std::string ours = "Convert/ours", baseline = "Convert/videoconvert";
        std::printf("\nours / videoconvert per frame, %u usable cores:   wall   CPU\n", pixels::UsableCores());
        for (const auto& [name, time] : times_) {
            if (name.rfind(ours, 0) != 0) continue;
            const std::string caseName = name.substr(ours.size());
            const auto base = times_.find(baseline + caseName);
            if (base == times_.end() || base->second.wall <= 0 || base->second.cpu <= 0) continue;
            std::printf("  %-48s %.2f   %.2f\n", caseName.substr(caseName.find_first_not_of(" /")).c_str(),
                        time.wall / base->second.wall, time.cpu / base->second.cpu);
        }
    }

private:
    struct Times {
        double wall = 0, cpu = 0;
    };
    std::map<std::string, Times> times_;
};

}  // namespace

BENCHMARK_CAPTURE(Convert, videoconvert / I420, Path::Baseline, "I420")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, ours / I420, Path::Ours, "I420")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, videoconvert / NV12, Path::Baseline, "NV12")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, ours / NV12, Path::Ours, "NV12")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, videoconvert / I420_10LE, Path::Baseline, "I420_10LE")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, ours / I420_10LE, Path::Ours, "I420_10LE")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, videoconvert / P010_10LE, Path::Baseline, "P010_10LE")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, ours / P010_10LE, Path::Ours, "P010_10LE")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, videoconvert / I422_10LE, Path::Baseline, "I422_10LE")->Apply(FrameSizes);
BENCHMARK_CAPTURE(Convert, ours / I422_10LE, Path::Ours, "I422_10LE")->Apply(FrameSizes);

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    engine::RegisterYuvToBgrElement();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
