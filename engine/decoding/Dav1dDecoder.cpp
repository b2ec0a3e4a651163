// A GstVideoDecoder over libdav1d. Each picture leaves in dav1d's own planes when downstream takes video meta (the
// engine's branches do), so no frame is copied on the way out; the input is handed to dav1d without a copy too.
#include "engine/decoding/Dav1dDecoder.h"

#include "engine/decoding/Dav1dPtr.h"
#include "engine/decoding/DecodedPictures.h"
#include "engine/decoding/DecoderThreadsProperty.h"
#include "engine/decoding/StatedColour.h"
#include "engine/elements/ElementState.h"
#include "engine/GstPtr.h"

#include <gst/video/gstvideodecoder.h>
#include <gst/video/gstvideometa.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <memory>

namespace {

struct OutputKey {
    GstVideoFormat format = GST_VIDEO_FORMAT_UNKNOWN;
    int width = 0, height = 0;
    engine::StatedColour colour;
    bool operator==(const OutputKey&) const = default;
};

// Set on the streaming thread; max-threads from the application thread before the decoder starts.
struct Av1DecoderState {
    int maxThreads = 0;
    engine::Dav1dContextPtr context;
    GstVideoCodecState* input = nullptr;
    OutputKey output;
    bool wrapPlanes = false;
};

struct BivoraAv1Dec {
    GstVideoDecoder parent;
    engine::ElementState<Av1DecoderState> state;
};

struct BivoraAv1DecClass {
    GstVideoDecoderClass parent_class;
};

// Frames dav1d decodes at once; its threads share out the one frame's tiles and filters. A second frame in flight
// held 11 MB more over the 720p30 play (22 MB at 1080p) for the same CPU time, and one frame at a time on two
// cores still decodes a 15 Mbit/s 1080p30 stream at twice its rate; dav1d's own choice grows with the cores.
constexpr int kFramesInFlight = 1;

// A damaged transport unit or a lost reference costs a picture, not the stream, as in our libavcodec decoder.
constexpr int kDecodeErrorWeight = 1;

// dav1d's layouts at each depth GStreamer names; grey deeper than 8 bits has no format and is refused.
struct LayoutName {
    Dav1dPixelLayout layout;
    int bits;
    GstVideoFormat gst;
};
constexpr std::array kLayouts = {
    LayoutName{DAV1D_PIXEL_LAYOUT_I400, 8, GST_VIDEO_FORMAT_GRAY8},
    LayoutName{DAV1D_PIXEL_LAYOUT_I420, 8, GST_VIDEO_FORMAT_I420},
    LayoutName{DAV1D_PIXEL_LAYOUT_I422, 8, GST_VIDEO_FORMAT_Y42B},
    LayoutName{DAV1D_PIXEL_LAYOUT_I444, 8, GST_VIDEO_FORMAT_Y444},
    LayoutName{DAV1D_PIXEL_LAYOUT_I420, 10, GST_VIDEO_FORMAT_I420_10LE},
    LayoutName{DAV1D_PIXEL_LAYOUT_I422, 10, GST_VIDEO_FORMAT_I422_10LE},
    LayoutName{DAV1D_PIXEL_LAYOUT_I444, 10, GST_VIDEO_FORMAT_Y444_10LE},
    LayoutName{DAV1D_PIXEL_LAYOUT_I420, 12, GST_VIDEO_FORMAT_I420_12LE},
    LayoutName{DAV1D_PIXEL_LAYOUT_I422, 12, GST_VIDEO_FORMAT_I422_12LE},
    LayoutName{DAV1D_PIXEL_LAYOUT_I444, 12, GST_VIDEO_FORMAT_Y444_12LE},
};

GstVideoFormat GstFormatOf(const Dav1dPictureParameters& picture) {
    for (const auto& name : kLayouts)
        if (name.layout == picture.layout && name.bits == picture.bpc) return name.gst;
    return GST_VIDEO_FORMAT_UNKNOWN;
}

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("video/x-av1, stream-format=(string)obu-stream, alignment=(string)tu"));

GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-raw, format=(string){ GRAY8, I420, Y42B, Y444, I420_10LE, I422_10LE, Y444_10LE, "
                    "I420_12LE, I422_12LE, Y444_12LE }"));

}  // namespace

G_DEFINE_TYPE(BivoraAv1Dec, bivora_av1_dec, GST_TYPE_VIDEO_DECODER)

GST_DEBUG_CATEGORY_STATIC(bivora_av1_dec_debug);
#define GST_CAT_DEFAULT bivora_av1_dec_debug

namespace {

Av1DecoderState& State(gpointer object) {
    return reinterpret_cast<BivoraAv1Dec*>(object)->state.Get();
}

// dav1d writes its complaints to stderr unless given a logger: into the element's debug log instead.
void LogDav1dMessage(void* decoder, const char* format, va_list arguments) {
    if (gst_debug_category_get_threshold(GST_CAT_DEFAULT) < GST_LEVEL_DEBUG) return;
    engine::GCharPtr message(g_strdup_vprintf(format, arguments));
    GST_DEBUG_OBJECT(decoder, "dav1d: %s", g_strchomp(message.get()));
}

int ThreadsOf(const Av1DecoderState& self) {
    return self.maxThreads > 0 ? self.maxThreads : static_cast<int>(g_get_num_processors());
}

bool OpenDecoder(GstVideoDecoder* decoder) {
    auto& self = State(decoder);
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.n_threads = self.maxThreads;
    settings.max_frame_delay = kFramesInFlight;
    settings.logger = {decoder, &LogDav1dMessage};
    Dav1dContext* context = nullptr;
    if (dav1d_open(&context, &settings) < 0) return false;
    self.context.reset(context);
    GST_DEBUG_OBJECT(decoder, "dav1d %s with %d threads, %d frames in flight", dav1d_version(), ThreadsOf(self),
                     std::min(kFramesInFlight, ThreadsOf(self)));
    return true;
}

// dav1d holds back the frames in flight but one, and only when it decodes several at once.
void ReportLatency(GstVideoDecoder* decoder, const GstVideoInfo& info) {
    if (GST_VIDEO_INFO_FPS_N(&info) <= 0) return;
    const int inFlight = std::min(kFramesInFlight, ThreadsOf(State(decoder)));
    const GstClockTime latency = gst_util_uint64_scale_ceil(static_cast<guint64>(inFlight - 1) * GST_SECOND,
                                                            GST_VIDEO_INFO_FPS_D(&info), GST_VIDEO_INFO_FPS_N(&info));
    gst_video_decoder_set_latency(decoder, latency, latency);
}

GstFlowReturn Drain(GstVideoDecoder* decoder);

gboolean SetFormat(GstVideoDecoder* decoder, GstVideoCodecState* input) {
    auto& self = State(decoder);
    // The pictures of the old caps leave before the new ones start; dav1d reads a new sequence itself.
    Drain(decoder);
    if (!self.context && !OpenDecoder(decoder)) return FALSE;
    if (self.input) gst_video_codec_state_unref(self.input);
    self.input = gst_video_codec_state_ref(input);
    self.output = {};
    ReportLatency(decoder, input->info);
    return TRUE;
}

OutputKey KeyOf(const Dav1dPicture& picture) {
    OutputKey key;
    key.format = GstFormatOf(picture.p);
    key.width = picture.p.w;
    key.height = picture.p.h;
    // AV1 always codes the range; primaries, transfer and matrix say 2 when the stream leaves them open.
    if (const Dav1dSequenceHeader* sequence = picture.seq_hdr) {
        key.colour.range = sequence->color_range ? GST_VIDEO_COLOR_RANGE_0_255 : GST_VIDEO_COLOR_RANGE_16_235;
        key.colour.primaries = static_cast<guint>(sequence->pri);
        key.colour.transfer = static_cast<guint>(sequence->trc);
        key.colour.matrix = static_cast<guint>(sequence->mtrx);
    }
    return key;
}

bool Negotiate(GstVideoDecoder* decoder, const OutputKey& key) {
    auto& self = State(decoder);
    GstVideoCodecState* current = gst_video_decoder_get_output_state(decoder);
    if (current) gst_video_codec_state_unref(current);
    if (current && key == self.output) return true;
    // The pixel aspect ratio and the frame rate come from upstream's caps through the input state.
    GstVideoCodecState* output = gst_video_decoder_set_interlaced_output_state(
        decoder, key.format, GST_VIDEO_INTERLACE_MODE_PROGRESSIVE, static_cast<guint>(key.width),
        static_cast<guint>(key.height), self.input);
    if (!output) return false;
    engine::DescribeOutputColour(output->info, key.colour, self.input);
    gst_video_codec_state_unref(output);
    if (!gst_video_decoder_negotiate(decoder)) return false;
    self.output = key;
    return true;
}

void ReleaseSharedPicture(gpointer picture) {
    g_atomic_rc_box_release_full(picture, [](gpointer held) { dav1d_picture_unref(static_cast<Dav1dPicture*>(held)); });
}

// The picture moves into a shared box that each plane's memory holds a reference to; dav1d reuses the picture's
// memory once the last one goes.
GstBuffer* WrapPicture(engine::Dav1dPictureOwned& picture, GstVideoFormat format) {
    engine::PicturePlanes planes{format, picture->p.w, picture->p.h};
    for (std::size_t plane = 0; plane < planes.data.size(); ++plane) {
        planes.data[plane] = static_cast<guint8*>(picture->data[plane]);
        planes.strides[plane] = static_cast<gint>(picture->stride[plane == 0 ? 0 : 1]);
    }
    auto* shared = static_cast<Dav1dPicture*>(g_atomic_rc_box_alloc(sizeof(Dav1dPicture)));
    *shared = picture.Release();
    GstBuffer* buffer = engine::WrapPlanes(planes, shared, &g_atomic_rc_box_acquire, &ReleaseSharedPicture);
    ReleaseSharedPicture(shared);
    return buffer;
}

GstFlowReturn OutputPicture(GstVideoDecoder* decoder, engine::Dav1dPictureOwned& picture) {
    auto& self = State(decoder);
    // No frame when it was let go: dropped by a flush, or a damaged stream's second picture for one unit.
    GstVideoCodecFrame* frame =
        picture->m.offset >= 0 ? gst_video_decoder_get_frame(decoder, static_cast<int>(picture->m.offset)) : nullptr;
    if (!frame) return GST_FLOW_OK;
    const OutputKey key = KeyOf(*picture.get());
    if (key.format == GST_VIDEO_FORMAT_UNKNOWN) {
        gst_video_decoder_release_frame(decoder, frame);
        GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("The video's pictures are in a layout that cannot be shown."),
                          ("dav1d's layout %d at %d bits", static_cast<int>(picture->p.layout), picture->p.bpc));
        return GST_FLOW_NOT_NEGOTIATED;
    }
    if (!Negotiate(decoder, key)) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_PAD_IS_FLUSHING(GST_VIDEO_DECODER_SRC_PAD(decoder)) ? GST_FLOW_FLUSHING : GST_FLOW_NOT_NEGOTIATED;
    }
    engine::BufferPtr planes(WrapPicture(picture, key.format));
    if (!engine::SetOutputPlanes(decoder, frame, planes.get(), self.wrapPlanes)) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_FLOW_ERROR;
    }
    const guint32 finished = frame->system_frame_number;
    const GstFlowReturn flow = gst_video_decoder_finish_frame(decoder, frame);
    // Pictures leave in the order their units came: a frame still waiting before this one gave none (damage,
    // a unit before the first key frame) and never will.
    engine::ReleaseFramesBehind(decoder, finished, 0);
    return flow;
}

// The frame whose data dav1d failed on, told by the number the data carried, goes at once.
void ReleaseFailedFrame(GstVideoDecoder* decoder) {
    Dav1dDataProps failed{};
    if (dav1d_get_decode_error_data_props(State(decoder).context.get(), &failed) < 0) return;
    GstVideoCodecFrame* frame =
        failed.offset >= 0 ? gst_video_decoder_get_frame(decoder, static_cast<int>(failed.offset)) : nullptr;
    if (frame) gst_video_decoder_release_frame(decoder, frame);
    dav1d_data_props_unref(&failed);
}

// One picture, if dav1d has one ready, handed downstream; dav1d's answer, and the flow through flow. A second call
// with no data sent between waits for every frame in flight, so a unit's decoding asks once.
int TakePicture(GstVideoDecoder* decoder, GstFlowReturn& flow) {
    engine::Dav1dPictureOwned picture;
    const int got = dav1d_get_picture(State(decoder).context.get(), picture.get());
    if (got == DAV1D_ERR(EAGAIN)) return got;
    if (got < 0) {
        ReleaseFailedFrame(decoder);
        GST_VIDEO_DECODER_ERROR(decoder, kDecodeErrorWeight, STREAM, DECODE, (nullptr),
                                ("dav1d could not decode a picture (%d)", got), flow);
        return got;
    }
    flow = OutputPicture(decoder, picture);
    return got;
}

// The buffer stays mapped, and referenced, as long as dav1d holds the data.
class MappedInput {
public:
    explicit MappedInput(GstBuffer* buffer)
        : buffer_(gst_buffer_ref(buffer)), mapped_(gst_buffer_map(buffer, &map_, GST_MAP_READ)) {}
    MappedInput(const MappedInput&) = delete;
    MappedInput& operator=(const MappedInput&) = delete;
    ~MappedInput() {
        if (mapped_) gst_buffer_unmap(buffer_, &map_);
        gst_buffer_unref(buffer_);
    }

    bool Mapped() const { return mapped_; }
    const GstMapInfo& Map() const { return map_; }

private:
    GstBuffer* buffer_;
    GstMapInfo map_{};
    bool mapped_;
};

bool WrapInput(engine::Dav1dDataOwned& data, GstBuffer* buffer) {
    auto input = std::make_unique<MappedInput>(buffer);
    if (!input->Mapped()) return false;
    const auto release = [](const uint8_t*, void* held) { delete static_cast<MappedInput*>(held); };
    if (dav1d_data_wrap(data.get(), input->Map().data, input->Map().size, release, input.get()) < 0) return false;
    input.release();  // dav1d's now, until it lets go of the data
    return true;
}

GstFlowReturn HandleFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
    auto& self = State(decoder);
    if (!self.context) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    // dav1d takes no empty data; an empty unit has no picture.
    if (gst_buffer_get_size(frame->input_buffer) == 0) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_FLOW_OK;
    }
    engine::Dav1dDataOwned data;
    if (!WrapInput(data, frame->input_buffer)) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_FLOW_ERROR;
    }
    // The frame's number travels with the data to the picture and finds the frame again.
    const guint32 number = frame->system_frame_number;
    data->m.offset = number;
    gst_video_codec_frame_unref(frame);
    GstFlowReturn flow = GST_FLOW_OK;
    // EAGAIN: dav1d has a picture to give before it takes the rest; the same data goes again after it.
    while (data->sz > 0 && flow == GST_FLOW_OK) {
        const int sent = dav1d_send_data(self.context.get(), data.get());
        if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) {
            GST_VIDEO_DECODER_ERROR(decoder, kDecodeErrorWeight, STREAM, DECODE, (nullptr),
                                    ("dav1d refused the data of frame %u (%d)", number, sent), flow);
            break;
        }
        TakePicture(decoder, flow);
    }
    return flow;
}

// Every picture dav1d holds comes out; it goes on from the same references with the next data.
GstFlowReturn Drain(GstVideoDecoder* decoder) {
    if (!State(decoder).context) return GST_FLOW_OK;
    GstFlowReturn flow = GST_FLOW_OK;
    // The first call after data was sent may answer EAGAIN without waiting; the one after it waits.
    for (bool asked = false; flow == GST_FLOW_OK; asked = true)
        if (TakePicture(decoder, flow) == DAV1D_ERR(EAGAIN) && asked) break;
    return flow;
}

gboolean Flush(GstVideoDecoder* decoder) {
    auto& self = State(decoder);
    if (self.context) dav1d_flush(self.context.get());
    return TRUE;
}

gboolean DecideAllocation(GstVideoDecoder* decoder, GstQuery* query) {
    auto& self = State(decoder);
    self.wrapPlanes = gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    GST_DEBUG_OBJECT(decoder, self.wrapPlanes ? "pictures leave in dav1d's planes" : "pictures are copied out");
    return GST_VIDEO_DECODER_CLASS(bivora_av1_dec_parent_class)->decide_allocation(decoder, query);
}

gboolean Stop(GstVideoDecoder* decoder) {
    auto& self = State(decoder);
    self.context.reset();
    if (self.input) gst_video_codec_state_unref(self.input);
    self.input = nullptr;
    self.output = {};
    return TRUE;
}

int& MaxThreads(GObject* object) {
    return State(object).maxThreads;
}

void Finalize(GObject* object) {
    Stop(GST_VIDEO_DECODER(object));
    reinterpret_cast<BivoraAv1Dec*>(object)->state.Destroy();
    G_OBJECT_CLASS(bivora_av1_dec_parent_class)->finalize(object);
}

}  // namespace

static void bivora_av1_dec_class_init(BivoraAv1DecClass* klass) {
    GST_DEBUG_CATEGORY_INIT(bivora_av1_dec_debug, "bivoraav1dec", 0, "AV1 decoder over libdav1d");
    auto* object = G_OBJECT_CLASS(klass);
    object->finalize = Finalize;
    object->set_property = engine::SetMaxThreads<&MaxThreads>;
    object->get_property = engine::GetMaxThreads<&MaxThreads>;
    engine::InstallMaxThreadsProperty(object, "a thread per core", DAV1D_MAX_THREADS);
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);
    gst_element_class_set_static_metadata(element, "AV1 video decoder", "Codec/Decoder/Video",
                                          "Decodes AV1 with libdav1d", "BivoraMediaPlayer");
    auto* video = GST_VIDEO_DECODER_CLASS(klass);
    video->set_format = SetFormat;
    video->handle_frame = HandleFrame;
    video->drain = Drain;
    video->finish = Drain;
    video->flush = Flush;
    video->stop = Stop;
    video->decide_allocation = DecideAllocation;
}

static void bivora_av1_dec_init(BivoraAv1Dec* self) {
    self->state.Construct();
    gst_video_decoder_set_packetized(GST_VIDEO_DECODER(self), TRUE);
    gst_video_decoder_set_needs_format(GST_VIDEO_DECODER(self), TRUE);
}

namespace engine {

bool RegisterDav1dDecoder(GstPlugin* plugin) {
    return gst_element_register(plugin, kDav1dDecoderFactory, GST_RANK_PRIMARY + 2, bivora_av1_dec_get_type());
}

}  // namespace engine
