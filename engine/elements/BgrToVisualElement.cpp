// A GstVideoFilter from BGR to BGRx that scales in the same pass. videoscale on 24-bit BGR then a widening took
// about 5 ms for a 720p frame enlarged to 1080p; libyuv's widening and ARGB scaler take about 2.4 ms on one
// thread (bench/RendererScaleBench.cpp). The output buffers come from the sink's pool when it offers one
// (ximagesink's shared-memory images), so nothing copies the picture again.
#include "engine/elements/BgrToVisualElement.h"

#include <gst/video/gstvideofilter.h>

#include "engine/GstPtr.h"
#include "engine/elements/ElementState.h"
#include "pixels/BgrWidenScale.h"

#include <memory>
#include <mutex>

namespace {

struct LastFrame {
    std::mutex lock;  // the streaming thread writes it, the window's thread reads it
    engine::BufferPtr buffer;
    GstVideoInfo info{};
    GstCaps* outputCaps = nullptr;  // what the last output looked like, but for its size
};

struct ScalerState {
    std::mutex lock;  // the streaming thread scales, any thread may set the threads
    unsigned threads = 1;
    std::unique_ptr<pixels::BgrWidenScale> scaler;  // made at the first frame, for the threads then set
};

struct BgrToVisualState {
    ScalerState scaling;
    LastFrame last;
};

struct BivoraBgrToVisual {
    GstVideoFilter parent;
    engine::ElementState<BgrToVisualState> state;
};

struct BivoraBgrToVisualClass {
    GstVideoFilterClass parent_class;
};

enum { kPropThreads = 1 };

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)BGR"));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)BGRx"));

}  // namespace

G_DEFINE_TYPE(BivoraBgrToVisual, bivora_bgr_to_visual, GST_TYPE_VIDEO_FILTER)

GST_DEBUG_CATEGORY_STATIC(bivora_bgr_to_visual_debug);
#define GST_CAT_DEFAULT bivora_bgr_to_visual_debug

namespace {

BgrToVisualState& State(gpointer object) {
    return reinterpret_cast<BivoraBgrToVisual*>(object)->state.Get();
}

unsigned Threads(gpointer object) {
    auto& scaling = State(object).scaling;
    std::lock_guard hold(scaling.lock);
    return scaling.threads;
}

// The other side's format at any size and pixel shape; rate and the rest pass through unchanged.
GstCaps* TransformCaps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps, GstCaps* filter) {
    const char* other = direction == GST_PAD_SINK ? "BGRx" : "BGR";
    GstCaps* result = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        GstStructure* structure = gst_structure_copy(gst_caps_get_structure(caps, i));
        gst_structure_set(structure, "format", G_TYPE_STRING, other, "width", GST_TYPE_INT_RANGE, 1, G_MAXINT, "height",
                          GST_TYPE_INT_RANGE, 1, G_MAXINT, nullptr);
        gst_structure_remove_field(structure, "pixel-aspect-ratio");
        result =
            gst_caps_merge_structure_full(result, structure, gst_caps_features_copy(gst_caps_get_features(caps, i)));
    }
    if (!filter) return result;
    GstCaps* narrowed = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(result);
    return narrowed;
}

// Downstream's first choice of size, else the input's own.
GstCaps* FixateCaps(GstBaseTransform*, GstPadDirection, GstCaps* caps, GstCaps* othercaps) {
    othercaps = gst_caps_make_writable(gst_caps_truncate(othercaps));
    GstStructure* out = gst_caps_get_structure(othercaps, 0);
    const GstStructure* in = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0, parN = 1, parD = 1;
    if (gst_structure_get_int(in, "width", &width)) gst_structure_fixate_field_nearest_int(out, "width", width);
    if (gst_structure_get_int(in, "height", &height)) gst_structure_fixate_field_nearest_int(out, "height", height);
    gst_structure_get_fraction(in, "pixel-aspect-ratio", &parN, &parD);
    if (gst_structure_has_field(out, "pixel-aspect-ratio"))
        gst_structure_fixate_field_nearest_fraction(out, "pixel-aspect-ratio", parN, parD);
    return gst_caps_fixate(othercaps);
}

GstFlowReturn TransformFrame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    auto& state = State(filter);
    {
        std::lock_guard scaling(state.scaling.lock);
        if (!state.scaling.scaler)
            state.scaling.scaler = std::make_unique<pixels::BgrWidenScale>(state.scaling.threads);
        state.scaling.scaler->Run(
            {static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(in, 0)), GST_VIDEO_FRAME_PLANE_STRIDE(in, 0),
             GST_VIDEO_FRAME_WIDTH(in), GST_VIDEO_FRAME_HEIGHT(in)},
            {static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 0)), GST_VIDEO_FRAME_PLANE_STRIDE(out, 0),
             GST_VIDEO_FRAME_WIDTH(out), GST_VIDEO_FRAME_HEIGHT(out)});
    }
    GST_LOG_OBJECT(filter, "scaled %dx%d to %dx%d", GST_VIDEO_FRAME_WIDTH(in), GST_VIDEO_FRAME_HEIGHT(in),
                   GST_VIDEO_FRAME_WIDTH(out), GST_VIDEO_FRAME_HEIGHT(out));
    std::lock_guard hold(state.last.lock);
    state.last.buffer.reset(gst_buffer_ref(in->buffer));
    state.last.info = in->info;
    return GST_FLOW_OK;
}

gboolean SetInfo(GstVideoFilter* filter, GstCaps*, GstVideoInfo*, GstCaps* outcaps, GstVideoInfo*) {
    GST_DEBUG_OBJECT(filter, "output %" GST_PTR_FORMAT, static_cast<gpointer>(outcaps));
    auto& last = State(filter).last;
    std::lock_guard hold(last.lock);
    gst_caps_replace(&last.outputCaps, outcaps);
    return TRUE;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* paramSpec) {
    if (id != kPropThreads) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, paramSpec);
        return;
    }
    auto& scaling = State(object).scaling;
    std::lock_guard hold(scaling.lock);
    scaling.threads = g_value_get_uint(value);
    scaling.scaler.reset();
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* paramSpec) {
    if (id != kPropThreads) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, paramSpec);
        return;
    }
    g_value_set_uint(value, Threads(object));
}

void Finalize(GObject* object) {
    gst_caps_replace(&State(object).last.outputCaps, nullptr);
    reinterpret_cast<BivoraBgrToVisual*>(object)->state.Destroy();
    G_OBJECT_CLASS(bivora_bgr_to_visual_parent_class)->finalize(object);
}

}  // namespace

static void bivora_bgr_to_visual_class_init(BivoraBgrToVisualClass* klass) {
    GST_DEBUG_CATEGORY_INIT(bivora_bgr_to_visual_debug, "bivorabgrtovisual", 0, "the main window's widening scaler");
    auto* object = G_OBJECT_CLASS(klass);
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->finalize = Finalize;
    g_object_class_install_property(object, kPropThreads,
                                    g_param_spec_uint("n-threads", "Threads", "Threads the rows are split over", 1, 16,
                                                      1, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);
    gst_element_class_set_static_metadata(element, "BGR to BGRx, scaled", "Filter/Converter/Video/Scaler",
                                          "Widens packed BGR to 32-bit BGRx at the size downstream wants",
                                          "BivoraMediaPlayer");
    auto* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->transform_caps = TransformCaps;
    transform->fixate_caps = FixateCaps;
    transform->passthrough_on_same_caps = FALSE;
    GST_VIDEO_FILTER_CLASS(klass)->set_info = SetInfo;
    GST_VIDEO_FILTER_CLASS(klass)->transform_frame = TransformFrame;
}

static void bivora_bgr_to_visual_init(BivoraBgrToVisual* self) {
    self->state.Construct();
}

namespace engine {

void RegisterBgrToVisualElement() {
    static const bool registered =
        gst_element_register(nullptr, kBgrToVisualFactory, GST_RANK_NONE, bivora_bgr_to_visual_get_type());
    (void)registered;
}

namespace {

// An image of the pool the element draws into (the sink's shared-memory images) when it holds pictures of this
// format: the sink shows such a buffer as it is. Any other buffer the sink copies into an image of a pool it
// makes anew, which at the end of a 1080p stream cost 8 MB of shared memory more than the play itself.
BufferPtr StillPictureBuffer(GstElement* element, const GstVideoInfo& info) {
    GstObjectPtr<GstBufferPool> pool(gst_base_transform_get_buffer_pool(GST_BASE_TRANSFORM(element)));
    if (pool && gst_buffer_pool_is_active(pool.get())) {
        StructurePtr config(gst_buffer_pool_get_config(pool.get()));
        GstCaps* poolCaps = nullptr;
        GstVideoInfo poolInfo;
        if (gst_buffer_pool_config_get_params(config.get(), &poolCaps, nullptr, nullptr, nullptr) && poolCaps &&
            gst_video_info_from_caps(&poolInfo, poolCaps) && poolInfo.finfo == info.finfo &&
            poolInfo.width == info.width && poolInfo.height == info.height) {
            // Never waits: a pool with a bound may have lent every image out, and this runs on the window's thread.
            GstBufferPoolAcquireParams params{};
            params.flags = GST_BUFFER_POOL_ACQUIRE_FLAG_DONTWAIT;
            GstBuffer* image = nullptr;
            if (gst_buffer_pool_acquire_buffer(pool.get(), &image, &params) == GST_FLOW_OK) return BufferPtr(image);
        }
    }
    return BufferPtr(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr));
}

}  // namespace

bool RenderLastFrameAgain(GstElement* element, int width, int height, GstBuffer** buffer, GstCaps** caps) {
    if (!element || G_OBJECT_TYPE(element) != bivora_bgr_to_visual_get_type() || width <= 0 || height <= 0)
        return false;
    const unsigned threads = Threads(element);
    auto& last = State(element).last;
    std::lock_guard hold(last.lock);
    if (!last.buffer || !last.outputCaps) return false;
    CapsPtr wanted(gst_caps_copy(last.outputCaps));
    gst_caps_set_simple(wanted.get(), "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr);
    GstVideoInfo outInfo;
    if (!gst_video_info_from_caps(&outInfo, wanted.get())) return false;
    BufferPtr output = StillPictureBuffer(element, outInfo);
    if (!output) return false;
    {
        MappedVideoFrame in(last.info, last.buffer.get());
        GstVideoFrame out;
        if (!in.IsMapped() || !gst_video_frame_map(&out, &outInfo, output.get(), GST_MAP_WRITE)) return false;
        pixels::BgrWidenScale(threads).Run(
            {in.Plane(), in.Stride(), GST_VIDEO_INFO_WIDTH(&last.info), GST_VIDEO_INFO_HEIGHT(&last.info)},
            {static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0)), GST_VIDEO_FRAME_PLANE_STRIDE(&out, 0),
             width, height});
        gst_video_frame_unmap(&out);
    }
    *buffer = output.release();
    *caps = wanted.release();
    return true;
}

}  // namespace engine
