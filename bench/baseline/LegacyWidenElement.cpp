// The X11 renderer's widening element as it was before it scaled (a word per pixel, after videoscale), kept as
// the renderer bench's baseline.
#include "bench/baseline/LegacyWidenElement.h"

#include <gst/video/gstvideofilter.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

struct LegacyWiden {
    GstVideoFilter parent;
};

struct LegacyWidenClass {
    GstVideoFilterClass parent_class;
};

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)BGR"));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)BGRx"));

}  // namespace

G_DEFINE_TYPE(LegacyWiden, legacy_widen, GST_TYPE_VIDEO_FILTER)

namespace {

// The same caps with the other side's format: size, rate and aspect pass through unchanged.
GstCaps* TransformCaps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps, GstCaps* filter) {
    const char* other = direction == GST_PAD_SINK ? "BGRx" : "BGR";
    GstCaps* result = gst_caps_copy(caps);
    for (guint i = 0; i < gst_caps_get_size(result); ++i)
        gst_structure_set(gst_caps_get_structure(result, i), "format", G_TYPE_STRING, other, nullptr);
    if (!filter) return result;
    GstCaps* narrowed = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(result);
    return narrowed;
}

GstFlowReturn TransformFrame(GstVideoFilter*, GstVideoFrame* in, GstVideoFrame* out) {
    const int width = GST_VIDEO_FRAME_WIDTH(in);
    const int rows = GST_VIDEO_FRAME_HEIGHT(in);
    if (width <= 0 || rows <= 0) return GST_FLOW_OK;
    const auto* source = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(in, 0));
    auto* target = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 0));
    const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(in, 0);
    const int targetStride = GST_VIDEO_FRAME_PLANE_STRIDE(out, 0);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = source + std::size_t(y) * std::size_t(sourceStride);
        auto* pixels = reinterpret_cast<std::uint32_t*>(target + std::size_t(y) * std::size_t(targetStride));
        // Blue, green, red read as one word are BGRx's first three bytes; the fourth is padding. The last pixel
        // goes byte by byte: its word could reach past the end of the frame.
        for (int x = 0; x + 1 < width; ++x) std::memcpy(&pixels[x], row + 3 * std::size_t(x), sizeof pixels[x]);
        const std::uint8_t* last = row + 3 * std::size_t(width - 1);
        pixels[width - 1] = std::uint32_t(last[0]) | std::uint32_t(last[1]) << 8 | std::uint32_t(last[2]) << 16;
    }
    return GST_FLOW_OK;
}

}  // namespace

static void legacy_widen_class_init(LegacyWidenClass* klass) {
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);
    gst_element_class_set_static_metadata(element, "BGR to BGRx", "Filter/Converter/Video",
                                          "Widens packed BGR to 32-bit BGRx at the same size", "BivoraMediaPlayer");
    auto* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->transform_caps = TransformCaps;
    transform->passthrough_on_same_caps = FALSE;
    GST_VIDEO_FILTER_CLASS(klass)->transform_frame = TransformFrame;
}

static void legacy_widen_init(LegacyWiden*) {}

namespace bench {

void RegisterLegacyWidenElement() {
    static const bool registered =
        gst_element_register(nullptr, kLegacyWidenFactory, GST_RANK_NONE, legacy_widen_get_type());
    (void)registered;
}

}  // namespace bench
