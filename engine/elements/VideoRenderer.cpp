#include "engine/elements/VideoRenderer.h"

#include <gst/video/gstvideosink.h>
#include <gst/video/videooverlay.h>

#include "engine/elements/BgrToVisualElement.h"
#include "engine/output/X11ImageSink.h"
#include "engine/PadProbe.h"
#include "pixels/UsableCores.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace engine {

namespace {

constexpr const char* kRendererMark = "bivora-video-renderer";
// On the X11 sink, the caps a still picture drawn past its pad gave it, while they differ from its pad's caps.
constexpr const char* kSinkSizeBehindPad = "bivora-sink-size-behind-pad";

// Before the next frame reaches the sink, the sink takes its pad's caps again: the frame's caps may be the
// ones the pad already had, which it would not be told again.
GstPadProbeReturn RealignSinkCaps(GstPad* pad, GstPadProbeInfo*, gpointer sink) {
    CapsPtr shown(static_cast<GstCaps*>(g_object_steal_data(G_OBJECT(sink), kSinkSizeBehindPad)));
    if (!shown) return GST_PAD_PROBE_OK;
    CapsPtr caps(gst_pad_get_current_caps(pad));
    if (caps) GST_BASE_SINK_GET_CLASS(sink)->set_caps(GST_BASE_SINK(sink), caps.get());
    return GST_PAD_PROBE_OK;
}

// The caps the X11 sink shows pictures with now: the ones a still picture gave it, else its pad's.
CapsPtr SinkCaps(GstElement* sink) {
    if (auto* shown = static_cast<GstCaps*>(g_object_get_data(G_OBJECT(sink), kSinkSizeBehindPad)))
        return CapsPtr(gst_caps_ref(shown));
    return CapsPtr(gst_pad_get_current_caps(GST_BASE_SINK_PAD(sink)));
}

// frame, with caps, in the format of the pixels the sink shows now (RGB16 on a 16-bit display, say); false if it
// cannot be converted.
bool ConvertToSinkFormat(GstElement* sink, BufferPtr& frame, CapsPtr& caps) {
    CapsPtr current = SinkCaps(sink);
    const GstStructure* shown =
        current && gst_caps_get_size(current.get()) ? gst_caps_get_structure(current.get(), 0) : nullptr;
    const char* format = shown ? gst_structure_get_string(shown, "format") : nullptr;
    const char* drawn = gst_structure_get_string(gst_caps_get_structure(caps.get(), 0), "format");
    if (!format || !drawn || g_str_equal(format, drawn)) return true;
    CapsPtr wanted(gst_caps_copy(caps.get()));
    gst_caps_set_simple(wanted.get(), "format", G_TYPE_STRING, format, nullptr);
    SamplePtr sample(gst_sample_new(frame.get(), caps.get(), nullptr, nullptr));
    SamplePtr converted(gst_video_convert_sample(sample.get(), wanted.get(), GST_SECOND, nullptr));
    if (!converted || !gst_sample_get_buffer(converted.get())) return false;
    frame.reset(gst_buffer_ref(gst_sample_get_buffer(converted.get())));
    caps = std::move(wanted);
    return true;
}

constexpr unsigned kMaxScalerThreads = 2;

bool AddChain(GstBin* bin, const std::vector<Filter>& chain) {
    for (const auto& element : chain)
        if (!gst_bin_add(bin, element.get())) return false;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        if (!gst_element_link(chain[i].get(), chain[i + 1].get())) return false;
    PadPtr input(gst_element_get_static_pad(chain.front().get(), "sink"));
    return gst_element_add_pad(GST_ELEMENT(bin), gst_ghost_pad_new("sink", input.get()));
}

}  // namespace

std::optional<VideoRenderer> VideoRenderer::Make(VideoSinkKind kind) {
    Filter bin = Filter::Adopt(gst_bin_new(nullptr));
    g_object_set_data(G_OBJECT(bin.get()), kRendererMark, GINT_TO_POINTER(1));
    if (kind == VideoSinkKind::Gl) {
        auto sink = Filter::Make("glimagesink", "Video Output");
        if (!sink) return std::nullopt;
        g_object_set(sink->get(), "handle-events", FALSE, "force-aspect-ratio", FALSE, nullptr);
        if (!AddChain(GST_BIN(bin.get()), {*sink})) return std::nullopt;
        return VideoRenderer(bin, *sink, std::nullopt, std::nullopt, kind);
    }
    const unsigned threads = std::min(pixels::UsableCores(), kMaxScalerThreads);
    // A display with BGRx pixels, as Xvfb's and nearly every server's are: our sink scales into its one image.
    RegisterX11ImageSink();
    if (auto sink = Filter::Make(kX11ImageSinkFactory, "Video Output"); sink && X11ImageSinkCanDraw(sink->get())) {
        SetX11ImageSinkThreads(sink->get(), threads);
        if (!AddChain(GST_BIN(bin.get()), {*sink})) return std::nullopt;
        return VideoRenderer(bin, *sink, std::nullopt, std::nullopt, kind);
    }
    // Any other display: BGR to BGRx at the window's size in one pass, then videoconvert to the visual's format.
    RegisterBgrToVisualElement();
    auto scale = Filter::Make(kBgrToVisualFactory, "Video Scaler");
    auto size = Filter::Make("capsfilter", "Video Output Size");
    auto convert = Filter::Make("videoconvert", "Video Output Converter");
    auto sink = Filter::Make("ximagesink", "Video Output");
    if (!scale || !size || !convert || !sink) return std::nullopt;
    // The surface sizes the window to the video rectangle, or to itself when the picture is
    // stretched: the scaler fills it either way, without borders of its own.
    g_object_set(scale->get(), "n-threads", threads, nullptr);
    g_object_set(convert->get(), "n-threads", threads, nullptr);
    // The surface places the window in pixels of the screen, which are square: so are the sink's.
    g_object_set(sink->get(), "handle-events", FALSE, "pixel-aspect-ratio", "1/1", nullptr);
    if (!AddChain(GST_BIN(bin.get()), {*scale, *size, *convert, *sink})) return std::nullopt;
    PadPtr sinkPad(gst_element_get_static_pad(sink->get(), "sink"));
    // The sink's own pad, and the sink as its data: both go with the sink.
    InstallForPadLifetime(sinkPad.get(), GST_PAD_PROBE_TYPE_BUFFER, RealignSinkCaps, sink->get());
    return VideoRenderer(bin, *sink, *scale, *size, kind);
}

bool VideoRenderer::IsVideoRenderer(const Filter& filter) {
    return filter.get() && g_object_get_data(G_OBJECT(filter.get()), kRendererMark) != nullptr;
}

void VideoRenderer::SetWindow(std::uintptr_t windowId) const {
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink_.get()), static_cast<guintptr>(windowId));
}

void VideoRenderer::SetOutputSize(int width, int height) const {
    if (kind_ == VideoSinkKind::Gl) {
        // A render rectangle, once set, stays: the whole window undoes any earlier one.
        if (width > 0 && height > 0)
            gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(sink_.get()), 0, 0, width, height);
        return;
    }
    if (!size_) return SetX11ImageSinkOutputSize(sink_.get(), width, height);
    // The wanted size comes first, so the scaler picks it, then any size: a frame the scaler sized
    // just before a change still passes, where a fixed size alone would stop the stream (not negotiated).
    CapsPtr caps(gst_caps_new_any());
    if (width > 0 && height > 0) {
        caps.reset(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                       "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
        gst_caps_append_structure(caps.get(), gst_structure_new_empty("video/x-raw"));
    }
    // capsfilter asks upstream to negotiate again, so the next frame comes at the new size.
    g_object_set(size_->get(), "caps", caps.get(), nullptr);
    if (width > 0 && height > 0) RedrawStillPicture(width, height);
}

void VideoRenderer::RedrawStillPicture(int width, int height) const {
    GstElement* sink = sink_.get();
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(sink, &state, nullptr, 0);
    GST_BASE_SINK_PREROLL_LOCK(GST_BASE_SINK(sink));
    const bool ended = GST_BASE_SINK(sink)->eos;
    GST_BASE_SINK_PREROLL_UNLOCK(GST_BASE_SINK(sink));
    // Playing, the next frame comes at the new size by itself.
    if (state != GST_STATE_PAUSED && !(state == GST_STATE_PLAYING && ended)) return;
    // A prerolled frame the sink keeps off the screen until its time (the start, with the sound) stays off it.
    gboolean showsPreroll = TRUE;
    g_object_get(sink, "show-preroll-frame", &showsPreroll, nullptr);
    if (!showsPreroll && Counts().rendered == 0) return;
    GstBuffer* frame = nullptr;
    GstCaps* frameCaps = nullptr;
    if (!RenderLastFrameAgain(scale_->get(), width, height, &frame, &frameCaps)) return;
    BufferPtr ownedFrame(frame);
    CapsPtr ownedCaps(frameCaps);
    // The frame skips the converter too: on a display of other pixels than the scaler's, it is converted here.
    if (!ConvertToSinkFormat(sink, ownedFrame, ownedCaps)) return;
    frame = ownedFrame.get();
    frameCaps = ownedCaps.get();
    // Straight to the sink's own steps: through its pad the frame would wait behind the one it holds while
    // paused, and an ended stream takes no more. The next frame that flows brings its caps the usual way.
    // The sink makes a new pool of images for any caps it is given, so the ones it has are not given again.
    CapsPtr current = SinkCaps(sink);
    if (!current || !gst_caps_is_equal(current.get(), frameCaps)) {
        if (!GST_BASE_SINK_GET_CLASS(sink)->set_caps(GST_BASE_SINK(sink), frameCaps)) return;
        g_object_set_data_full(G_OBJECT(sink), kSinkSizeBehindPad, gst_caps_ref(frameCaps),
                               reinterpret_cast<GDestroyNotify>(gst_caps_unref));
    }
    GST_VIDEO_SINK_GET_CLASS(sink)->show_frame(GST_VIDEO_SINK(sink), frame);
}

void VideoRenderer::ShowLastFrame(int width, int height) const {
    if (kind_ == VideoSinkKind::Gl || width <= 0 || height <= 0) return;
    if (!size_) return SetX11ImageSinkOutputSize(sink_.get(), width, height);
    RedrawStillPicture(width, height);
}

void VideoRenderer::Expose() const {
    gst_video_overlay_expose(GST_VIDEO_OVERLAY(sink_.get()));
}

RenderCounts VideoRenderer::Counts() const {
    GstStructure* stats = nullptr;
    GstElement* counted = sink_.get();
    // glimagesink is a bin around the real sink, which keeps the figures.
    ElementPtr inner;
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(counted), "stats") &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(counted), "sink")) {
        GstElement* real = nullptr;
        g_object_get(counted, "sink", &real, nullptr);
        inner.reset(real);
        if (inner) counted = inner.get();
    }
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(counted), "stats")) return {};
    g_object_get(counted, "stats", &stats, nullptr);
    StructurePtr owned(stats);
    RenderCounts counts;
    if (stats) {
        guint64 value = 0;
        if (gst_structure_get_uint64(stats, "rendered", &value)) counts.rendered = value;
        if (gst_structure_get_uint64(stats, "dropped", &value)) counts.dropped = value;
    }
    return counts;
}

void VideoRenderer::ReportCounts() const {
    const RenderCounts counts = Counts();
    std::fprintf(stderr, "video renderer: rendered %llu dropped %llu\n",
                 static_cast<unsigned long long>(counts.rendered), static_cast<unsigned long long>(counts.dropped));
}

}  // namespace engine
