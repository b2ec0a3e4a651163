// A GstVideoFilter from planar and semi-planar YUV, 8 to 16 bits, to BGR at the same size, through libyuv's
// matrix-aware converters. videoconvert took 4.4 ms per 1080p frame for I420 to BGR on one thread through its
// general unpack and pack, and 12.9 ms to bring 10-bit 4:2:0 down to 8 bits; libyuv's SIMD rows take about 1 ms.
#include "engine/elements/YuvToBgrElement.h"

#include "pixels/UsableCores.h"
#include "engine/elements/YuvMatrices.h"
#include "engine/elements/ElementState.h"
#include "engine/elements/YuvToBgrRows.h"
#include "pixels/RowWorkers.h"

#include <gst/video/gstvideofilter.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Set by the stream's format and read by its frames, both on the streaming thread.
struct YuvToBgrState {
    const libyuv::YuvConstants* matrix = engine::YuvMatrixOf(engine::StatedColorimetry(nullptr));
    std::optional<pixels::RowBands> workers;
    std::vector<std::uint8_t> scratch;  // each band's own stretch of it
    std::size_t scratchPerBand = 0;
};

struct BivoraYuvToBgr {
    GstVideoFilter parent;
    engine::ElementState<YuvToBgrState> state;
};

struct BivoraYuvToBgrClass {
    GstVideoFilterClass parent_class;
};

// Every layout libyuv converts with a chosen matrix. videoconvert, in front, brings the rest to one of these:
// 12-bit 4:2:2 and 4:4:4 (I422_12LE, Y444_12LE: libyuv has no kernel for them), big-endian words, packed and
// tiled layouts (v210, Y210, NV12_10LE32, ...), RGB and grey.
#define BIVORA_YUV_FORMATS                                                                                   \
    "{ I420, YV12, NV12, NV21, Y42B, Y444, I420_10LE, I422_10LE, Y444_10LE, I420_12LE, P010_10LE, P012_LE, " \
    "P016_LE }"

// The templates are the contract: the layouts libyuv converts with a chosen matrix, in system memory.
GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)" BIVORA_YUV_FORMATS));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)BGR"));

// Below this many rows a band's hand-over costs more than the rows it takes.
constexpr int kMinRowsPerBand = 256;
constexpr unsigned kMaxBands = 4;

}  // namespace

G_DEFINE_TYPE(BivoraYuvToBgr, bivora_yuv_to_bgr, GST_TYPE_VIDEO_FILTER)

GST_DEBUG_CATEGORY_STATIC(bivora_yuv_to_bgr_debug);
#define GST_CAT_DEFAULT bivora_yuv_to_bgr_debug

namespace {

YuvToBgrState& State(gpointer object) {
    return reinterpret_cast<BivoraYuvToBgr*>(object)->state.Get();
}

// The same caps with the other side's formats. The colour description belongs to the YUV side only: what it
// said is spent in the conversion, and BGR carries sRGB's.
GstCaps* TransformCaps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps, GstCaps* filter) {
    GstCaps* result = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        GstStructure* format = gst_structure_copy(gst_caps_get_structure(caps, i));
        gst_structure_remove_fields(format, "format", "colorimetry", "chroma-site", nullptr);
        if (direction == GST_PAD_SINK) {
            gst_structure_set(format, "format", G_TYPE_STRING, "BGR", nullptr);
        } else {
            GValue formats = G_VALUE_INIT;
            gst_value_deserialize(g_value_init(&formats, GST_TYPE_LIST), BIVORA_YUV_FORMATS);
            gst_structure_take_value(format, "format", &formats);
        }
        result = gst_caps_merge_structure_full(result, format, gst_caps_features_copy(gst_caps_get_features(caps, i)));
    }
    if (!filter) return result;
    GstCaps* narrowed = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(result);
    return narrowed;
}

gboolean SetInfo(GstVideoFilter* filter, GstCaps* inCaps, GstVideoInfo* in, GstCaps*, GstVideoInfo*) {
    auto& self = State(filter);
    // From the caps, not from in: GstVideoInfo has put its size's default over a description with an open matrix.
    self.matrix = engine::YuvMatrixOf(engine::StatedColorimetry(inCaps));
    GST_DEBUG_OBJECT(filter, "converting %" GST_PTR_FORMAT, static_cast<gpointer>(inCaps));
    const int height = GST_VIDEO_INFO_HEIGHT(in);
    const auto bandsTheRowsFill = static_cast<unsigned>(std::max(1, height / kMinRowsPerBand));
    const unsigned bands = std::clamp(std::min(pixels::UsableCores(), kMaxBands), 1u, bandsTheRowsFill);
    if (!self.workers || self.workers->Bands() != bands) self.workers.emplace(bands);
    self.scratchPerBand = engine::RowScratchBytes(GST_VIDEO_INFO_FORMAT(in), GST_VIDEO_INFO_WIDTH(in));
    self.scratch.assign(self.scratchPerBand * bands, 0);
    return TRUE;
}

GstFlowReturn TransformFrame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    auto& self = State(filter);
    const int height = GST_VIDEO_FRAME_HEIGHT(in);
    if (GST_VIDEO_FRAME_WIDTH(in) <= 0 || height <= 0 || !self.workers) return GST_FLOW_OK;
    const unsigned bands = self.workers->Bands();
    // Bands start on even rows, so a 4:2:0 band never begins half-way through a chroma row.
    const int bandRows = (height / int(bands) + 1) & ~1;
    self.workers->Run([&](unsigned band) {
        const int first = std::min(height, int(band) * bandRows);
        const int last = band + 1 == bands ? height : std::min(height, first + bandRows);
        if (last > first)
            engine::ConvertYuvRows(in, out, self.matrix, first, last - first,
                                   self.scratch.data() + band * self.scratchPerBand);
    });
    return GST_FLOW_OK;
}

gboolean Stop(GstBaseTransform* transform) {
    State(transform).workers.reset();
    return TRUE;
}

void Finalize(GObject* object) {
    reinterpret_cast<BivoraYuvToBgr*>(object)->state.Destroy();
    G_OBJECT_CLASS(bivora_yuv_to_bgr_parent_class)->finalize(object);
}

}  // namespace

static void bivora_yuv_to_bgr_class_init(BivoraYuvToBgrClass* klass) {
    GST_DEBUG_CATEGORY_INIT(bivora_yuv_to_bgr_debug, "bivorayuvtobgr", 0, "the frame path's YUV to BGR converter");
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);
    gst_element_class_set_static_metadata(element, "YUV to BGR", "Filter/Converter/Video",
                                          "Converts YUV to packed BGR with the stream's colour matrix and range",
                                          "BivoraMediaPlayer");
    auto* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->transform_caps = TransformCaps;
    transform->passthrough_on_same_caps = FALSE;
    transform->stop = Stop;
    auto* video = GST_VIDEO_FILTER_CLASS(klass);
    video->set_info = SetInfo;
    video->transform_frame = TransformFrame;
}

static void bivora_yuv_to_bgr_init(BivoraYuvToBgr* self) {
    self->state.Construct();
}

namespace engine {

void RegisterYuvToBgrElement() {
    static const bool registered =
        gst_element_register(nullptr, kYuvToBgrFactory, GST_RANK_NONE, bivora_yuv_to_bgr_get_type());
    (void)registered;
}

}  // namespace engine
