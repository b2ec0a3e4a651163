// A GstVideoDecoder over libavcodec. Each decoded picture is handed downstream in libavcodec's own planes when
// downstream takes video meta (the engine's branches do), so no frame is copied on the way out.
#include "engine/decoding/LibavVideoDecoder.h"

#include "engine/decoding/DecodedPictures.h"
#include "engine/decoding/DecoderThreadsProperty.h"
#include "engine/decoding/LibavPtr.h"
#include "engine/decoding/StatedColour.h"
#include "engine/elements/ElementState.h"
#include "engine/GstPtr.h"

#include <gst/video/gstvideodecoder.h>
#include <gst/video/gstvideometa.h>
#include <gst/video/gstvideopool.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// AVRational is a plain C struct without a comparison, and OutputKey's defaulted one needs it. It
// compares the parts, so 1:1 and 2:2 differ, which costs one more negotiation and nothing else.
bool operator==(AVRational a, AVRational b) {
    return a.num == b.num && a.den == b.den;
}

// What a picture can change about the output caps. Negotiate compares a picture's key with the
// last one agreed and sets up the output again only when they differ.
struct OutputKey {
    GstVideoFormat format = GST_VIDEO_FORMAT_UNKNOWN;
    int width = 0, height = 0;
    AVRational aspect{0, 1};
    bool interlaced = false, topFirst = false;
    engine::StatedColour colour;
    bool operator==(const OutputKey&) const = default;
};

// Set on the streaming thread; max-threads from the application thread before the decoder starts.
struct VideoDecoderState {
    // 0 leaves the number of threads to libavcodec.
    int maxThreads = 0;
    // Null until SetFormat has opened a codec, and again after Stop; HandleFrame refuses frames
    // meanwhile, and Drain and Flush have nothing to do.
    engine::AvCodecContextPtr context;
    engine::AvPacketPtr packet{av_packet_alloc()};
    engine::AvFramePtr picture{av_frame_alloc()};
    // A counted reference held by hand: SetFormat drops the old one when it takes a new one, and
    // Stop drops the last.
    GstVideoCodecState* input = nullptr;
    // The key last negotiated. The empty key has an unknown format, which OutputPicture turns away
    // before Negotiate, so after a reset the next picture cannot match it.
    OutputKey output;
    bool wrapPlanes = false;
};

// GObject casts between this and the parent type, so the parent comes first. It also allocates the
// instance without running C++ constructors: init builds the state and Finalize destroys it.
struct BivoraVideoDec {
    GstVideoDecoder parent;
    engine::ElementState<VideoDecoderState> state;
};

struct BivoraVideoDecClass {
    GstVideoDecoderClass parent_class;
};

// The libavcodec layouts GStreamer names; any other (deep grey among them) is refused as undecodable.
struct PixelFormatName {
    AVPixelFormat av;
    GstVideoFormat gst;
};
// The yuvj layouts share a GStreamer format with their plain twins; the full range that sets them
// apart goes into the colour, in KeyOf.
constexpr std::array kPixelFormats = {
    PixelFormatName{AV_PIX_FMT_YUV420P, GST_VIDEO_FORMAT_I420},
    PixelFormatName{AV_PIX_FMT_YUVJ420P, GST_VIDEO_FORMAT_I420},
    PixelFormatName{AV_PIX_FMT_YUV422P, GST_VIDEO_FORMAT_Y42B},
    PixelFormatName{AV_PIX_FMT_YUVJ422P, GST_VIDEO_FORMAT_Y42B},
    PixelFormatName{AV_PIX_FMT_YUV444P, GST_VIDEO_FORMAT_Y444},
    PixelFormatName{AV_PIX_FMT_YUVJ444P, GST_VIDEO_FORMAT_Y444},
    PixelFormatName{AV_PIX_FMT_YUV420P10LE, GST_VIDEO_FORMAT_I420_10LE},
    PixelFormatName{AV_PIX_FMT_YUV422P10LE, GST_VIDEO_FORMAT_I422_10LE},
    PixelFormatName{AV_PIX_FMT_YUV444P10LE, GST_VIDEO_FORMAT_Y444_10LE},
    PixelFormatName{AV_PIX_FMT_YUV420P12LE, GST_VIDEO_FORMAT_I420_12LE},
    PixelFormatName{AV_PIX_FMT_YUV422P12LE, GST_VIDEO_FORMAT_I422_12LE},
    PixelFormatName{AV_PIX_FMT_YUV444P12LE, GST_VIDEO_FORMAT_Y444_12LE},
    PixelFormatName{AV_PIX_FMT_GRAY8, GST_VIDEO_FORMAT_GRAY8},
    PixelFormatName{AV_PIX_FMT_NV12, GST_VIDEO_FORMAT_NV12},
};

// Takes an int because AVFrame keeps its format as one. An unknown result makes OutputPicture end
// the stream with an error.
GstVideoFormat GstFormatOf(int format) {
    for (const auto& name : kPixelFormats)
        if (name.av == format) return name.gst;
    return GST_VIDEO_FORMAT_UNKNOWN;
}

// Each GStreamer format in kPixelFormats has to stand here too: a picture whose format the source
// pad's template lacks could not be negotiated.
#define BIVORA_VIDEO_DEC_FORMATS \
    "{ I420, Y42B, Y444, I420_10LE, I422_10LE, Y444_10LE, I420_12LE, I422_12LE, Y444_12LE, GRAY8, NV12 }"

GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw, format=(string)" BIVORA_VIDEO_DEC_FORMATS));

// The parsers in front bring every stream to whole access units (h264parse, h265parse, av1parse convert).
constexpr const char* kSinkCaps =
    "video/x-h264, stream-format=(string){ avc, byte-stream }, alignment=(string)au; "
    "video/x-h265, stream-format=(string){ hvc1, hev1, byte-stream }, alignment=(string)au; "
    "video/mpeg, mpegversion=(int){ 1, 2 }, systemstream=(boolean)false";
// Begins with a semicolon because class_init appends it to kSinkCaps, and does so only when
// libavcodec has the AV1 decoder named below.
constexpr const char* kAv1SinkCaps = "; video/x-av1, stream-format=(string)obu-stream, alignment=(string)tu";
// Debian's libavcodec links libdav1d: faster than libaom's decoder, which GStreamer would pick otherwise.
constexpr const char* kAv1Decoder = "libdav1d";

// A demuxer's damaged packet or a lost reference costs a picture, not the stream, as with gst-libav.
constexpr int kDecodeErrorWeight = 1;

}  // namespace

G_DEFINE_TYPE(BivoraVideoDec, bivora_video_dec, GST_TYPE_VIDEO_DECODER)

GST_DEBUG_CATEGORY_STATIC(bivora_video_dec_debug);
#define GST_CAT_DEFAULT bivora_video_dec_debug

namespace {

VideoDecoderState& State(gpointer object) {
    return reinterpret_cast<BivoraVideoDec*>(object)->state.Get();
}

// The sink caps leave only video/mpeg for the last lines, where version 1 picks MPEG-1 and
// anything else MPEG-2. Null when libavcodec was built without the decoder, and SetFormat then
// refuses the caps.
const AVCodec* CodecFor(const GstStructure* format) {
    if (gst_structure_has_name(format, "video/x-h264")) return avcodec_find_decoder(AV_CODEC_ID_H264);
    if (gst_structure_has_name(format, "video/x-h265")) return avcodec_find_decoder(AV_CODEC_ID_HEVC);
    if (gst_structure_has_name(format, "video/x-av1")) return avcodec_find_decoder_by_name(kAv1Decoder);
    int version = 0;
    gst_structure_get_int(format, "mpegversion", &version);
    return avcodec_find_decoder(version == 1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO);
}

// Frames in flight times a frame's time, as a frame-threaded decoder holds them.
void ReportLatency(GstVideoDecoder* decoder, const AVCodecContext& context, const GstVideoInfo& info) {
    // Without a fixed frame rate a frame has no known length, so no latency is stated.
    if (GST_VIDEO_INFO_FPS_N(&info) <= 0) return;
    // Only frame threads hold pictures back; slice threads work on the same picture. The active
    // type is known once the codec is open, so this runs after avcodec_open2.
    const int threads = context.active_thread_type & FF_THREAD_FRAME ? context.thread_count : 1;
    // With 8 frame threads, 2 reordered frames and 25 frames a second: (8 - 1 + 2) * 1 s * 1 / 25
    // = 360 ms. Rounded up, so that the stated latency never falls short of this figure.
    const GstClockTime latency =
        gst_util_uint64_scale_ceil(static_cast<guint64>(threads - 1 + context.has_b_frames) * GST_SECOND,
                                   GST_VIDEO_INFO_FPS_D(&info), GST_VIDEO_INFO_FPS_N(&info));
    gst_video_decoder_set_latency(decoder, latency, latency);
}

GstFlowReturn Drain(GstVideoDecoder* decoder);

// Runs for each new set of caps. The order matters: the old pictures are drained while the old
// context and the old input state are still in place, since putting them out may negotiate against
// that state.
gboolean SetFormat(GstVideoDecoder* decoder, GstVideoCodecState* input) {
    auto& self = State(decoder);
    // The pictures of the old setup still held leave before the decoder starts over.
    Drain(decoder);
    const AVCodec* codec = CodecFor(gst_caps_get_structure(input->caps, 0));
    if (!codec) return FALSE;
    // The assignment frees the previous context, along with any picture still inside it.
    self.context = engine::MakeCodecContext(codec, input->codec_data);
    if (!self.context) return FALSE;
    self.context->width = GST_VIDEO_INFO_WIDTH(&input->info);
    self.context->height = GST_VIDEO_INFO_HEIGHT(&input->info);
    // Threads are started by avcodec_open2, so their number and type have to be set before it.
    self.context->thread_count = self.maxThreads;
    self.context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(self.context.get(), codec, nullptr) < 0) {
        // A context that failed to open must not stay: HandleFrame takes a non-null context as
        // ready for packets.
        self.context.reset();
        return FALSE;
    }
    GST_DEBUG_OBJECT(decoder, "%s with %d threads for %" GST_PTR_FORMAT, codec->name, self.context->thread_count,
                     static_cast<gpointer>(input->caps));
    if (self.input) gst_video_codec_state_unref(self.input);
    self.input = gst_video_codec_state_ref(input);
    // Makes the first picture negotiate even if it looks like the last one, because the output
    // state also takes values such as the frame rate from the new input state.
    self.output = {};
    ReportLatency(decoder, *self.context, input->info);
    return TRUE;
}

// Reads from the picture itself, not from the caps, so a change of size, layout or colour in
// mid-stream shows up with the first picture that has it.
OutputKey KeyOf(const AVFrame& picture) {
    OutputKey key;
    key.format = GstFormatOf(picture.format);
    key.width = picture.width;
    key.height = picture.height;
    key.aspect = picture.sample_aspect_ratio;
    key.interlaced = picture.interlaced_frame;
    key.topFirst = picture.top_field_first;
    AVColorRange range = picture.color_range;
    // yuvj formats are full range whatever the flag says.
    if (picture.format == AV_PIX_FMT_YUVJ420P || picture.format == AV_PIX_FMT_YUVJ422P ||
        picture.format == AV_PIX_FMT_YUVJ444P)
        range = AVCOL_RANGE_JPEG;
    // An unstated range leaves the key's default alone, so it stays distinct from a range the
    // stream did state.
    if (range != AVCOL_RANGE_UNSPECIFIED)
        key.colour.range = range == AVCOL_RANGE_JPEG ? GST_VIDEO_COLOR_RANGE_0_255 : GST_VIDEO_COLOR_RANGE_16_235;
    // libavutil numbers its primaries, transfer and matrix values by the code points of the video
    // standards (ITU-T H.273), so a cast carries them over without a table.
    key.colour.primaries = static_cast<guint>(picture.color_primaries);
    key.colour.transfer = static_cast<guint>(picture.color_trc);
    key.colour.matrix = static_cast<guint>(picture.colorspace);
    return key;
}

bool Negotiate(GstVideoDecoder* decoder, const OutputKey& key) {
    auto& self = State(decoder);
    // Fetched only to learn whether an output state exists. The reference goes back at once, and
    // the pointer is afterwards tested for null but not followed.
    GstVideoCodecState* current = gst_video_decoder_get_output_state(decoder);
    if (current) gst_video_codec_state_unref(current);
    if (current && key == self.output) return true;
    // Mixed, since interlaced and progressive pictures may alternate in one stream; OutputPicture
    // then marks each buffer for itself.
    const GstVideoInterlaceMode mode =
        key.interlaced ? GST_VIDEO_INTERLACE_MODE_MIXED : GST_VIDEO_INTERLACE_MODE_PROGRESSIVE;
    // The input state serves as the reference from which the new output state takes what the key
    // does not hold, such as the frame rate.
    GstVideoCodecState* output = gst_video_decoder_set_interlaced_output_state(
        decoder, key.format, mode, static_cast<guint>(key.width), static_cast<guint>(key.height), self.input);
    if (!output) return false;
    GstVideoInfo& info = output->info;
    // libavcodec states an unknown aspect as 0/1; the pixel aspect from the input state then
    // stands.
    if (key.aspect.num > 0 && key.aspect.den > 0) {
        GST_VIDEO_INFO_PAR_N(&info) = key.aspect.num;
        GST_VIDEO_INFO_PAR_D(&info) = key.aspect.den;
    }
    if (key.interlaced)
        GST_VIDEO_INFO_FIELD_ORDER(&info) =
            key.topFirst ? GST_VIDEO_FIELD_ORDER_TOP_FIELD_FIRST : GST_VIDEO_FIELD_ORDER_BOTTOM_FIELD_FIRST;
    engine::DescribeOutputColour(info, key.colour, self.input);
    gst_video_codec_state_unref(output);
    // The base class makes the caps from the info filled in above, so this comes after it. It also
    // runs DecideAllocation, which settles wrapPlanes before OutputPicture hands over the planes.
    if (!gst_video_decoder_negotiate(decoder)) return false;
    // Kept only after success, so that a failed negotiation is tried again with the next picture.
    self.output = key;
    return true;
}

// libavcodec gives nothing back for a packet it dropped (damage, a picture before the first key frame): the
// decoder's frame for it would wait for ever, holding its input. Far more frames behind the one just out than
// reordering and the frame threads can hold back, such a frame is let go.
constexpr guint32 kForgottenAfterFrames = 64;

// Each plane holds its own reference to the picture, which libavcodec reuses once the last one goes.
GstBuffer* WrapPlanes(const AVFrame& picture, GstVideoFormat format) {
    engine::PicturePlanes planes{format, picture.width, picture.height};
    // Copies pointers and strides, not pixels. Planes the layout does not use stay null, as the
    // second and third do for GRAY8.
    for (std::size_t plane = 0; plane < planes.data.size(); ++plane) {
        planes.data[plane] = picture.data[plane];
        planes.strides[plane] = picture.linesize[plane];
    }
    // The cast only fits the picture through the untyped owner pointer. av_frame_clone adds a
    // reference to the same pixels, and the second function drops that reference.
    return engine::WrapPlanes(
        planes, const_cast<AVFrame*>(&picture),
        [](gpointer owner) -> gpointer { return av_frame_clone(static_cast<const AVFrame*>(owner)); },
        [](gpointer frame) {
            auto* owned = static_cast<AVFrame*>(frame);
            av_frame_free(&owned);
        });
}

GstFlowReturn OutputPicture(GstVideoDecoder* decoder, const AVFrame& picture) {
    auto& self = State(decoder);
    // The pts is the frame number HandleFrame put on the packet, not a time. The lookup returns a
    // reference, which each path below gives up through release_frame or finish_frame.
    GstVideoCodecFrame* frame = gst_video_decoder_get_frame(decoder, static_cast<int>(picture.pts));
    // The picture's own frame may already have been let go; the picture then takes the place of
    // the oldest one waiting. With none waiting it is dropped without an error.
    if (!frame) frame = gst_video_decoder_get_oldest_frame(decoder);
    if (!frame) return GST_FLOW_OK;
    const OutputKey key = KeyOf(picture);
    if (key.format == GST_VIDEO_FORMAT_UNKNOWN) {
        gst_video_decoder_release_frame(decoder, frame);
        GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("The video's pictures are in a layout that cannot be shown."),
                          ("libavcodec's pixel format %s", av_get_pix_fmt_name(AVPixelFormat(picture.format))));
        return GST_FLOW_NOT_NEGOTIATED;
    }
    if (!Negotiate(decoder, key)) {
        gst_video_decoder_release_frame(decoder, frame);
        // A seek or shutdown makes negotiation fail as well. Reported as flushing, it does not
        // count as an error of the stream.
        return GST_PAD_IS_FLUSHING(GST_VIDEO_DECODER_SRC_PAD(decoder)) ? GST_FLOW_FLUSHING : GST_FLOW_NOT_NEGOTIATED;
    }
    engine::BufferPtr planes(WrapPlanes(picture, key.format));
    if (!engine::SetOutputPlanes(decoder, frame, planes.get(), self.wrapPlanes)) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_FLOW_ERROR;
    }
    // The flags have to be on the buffer before finish_frame pushes it. In an interlaced picture,
    // a missing TFF flag means the bottom field comes first.
    if (picture.interlaced_frame) {
        GST_BUFFER_FLAG_SET(frame->output_buffer, GST_VIDEO_BUFFER_FLAG_INTERLACED);
        if (picture.top_field_first) GST_BUFFER_FLAG_SET(frame->output_buffer, GST_VIDEO_BUFFER_FLAG_TFF);
    }
    if (picture.flags & AV_FRAME_FLAG_CORRUPT) GST_BUFFER_FLAG_SET(frame->output_buffer, GST_BUFFER_FLAG_CORRUPTED);
    // Read now, because finish_frame takes our reference and the frame may be gone when it
    // returns.
    const guint32 finished = frame->system_frame_number;
    const GstFlowReturn flow = gst_video_decoder_finish_frame(decoder, frame);
    engine::ReleaseFramesBehind(decoder, finished, kForgottenAfterFrames);
    return flow;
}

// Every picture libavcodec has ready; EAGAIN and EOF end the round.
GstFlowReturn ReceivePictures(GstVideoDecoder* decoder) {
    auto& self = State(decoder);
    for (;;) {
        const int received = avcodec_receive_frame(self.context.get(), self.picture.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return GST_FLOW_OK;
        GstFlowReturn flow = GST_FLOW_OK;
        if (received < 0) {
            // The macro adds to the base class's error count and sets flow to an error only once
            // the count passes the allowed limit. Until then the loop goes on to the next picture.
            GST_VIDEO_DECODER_ERROR(decoder, kDecodeErrorWeight, STREAM, DECODE, (nullptr),
                                    ("libavcodec could not decode a picture (%d)", received), flow);
            if (flow != GST_FLOW_OK) return flow;
            continue;
        }
        flow = OutputPicture(decoder, *self.picture);
        // Lets go of the decoder's own reference before flow is looked at, so an early return does
        // not keep the picture's memory. Planes that went downstream live on through their clones.
        av_frame_unref(self.picture.get());
        if (flow != GST_FLOW_OK) return flow;
    }
}

// Turns one access unit into a packet and passes on whatever pictures are ready, which may be none
// or several. The frame's reference belongs to this method, so every path gives it up; the failing
// ones use release_frame, which also takes the frame off the base class's waiting list.
GstFlowReturn HandleFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
    auto& self = State(decoder);
    if (!self.context) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    GstMapInfo map;
    if (!gst_buffer_map(frame->input_buffer, &map, GST_MAP_READ)) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_FLOW_ERROR;
    }
    // libavcodec reads a little past a packet's end: a padded copy.
    AVPacket* packet = self.packet.get();
    // av_new_packet adds the padding and zeroes it. The packet object is reused from call to call;
    // only its data is new.
    const bool made = av_new_packet(packet, static_cast<int>(map.size)) == 0;
    if (made) std::memcpy(packet->data, map.data, map.size);
    gst_buffer_unmap(frame->input_buffer, &map);
    if (!made) {
        gst_video_decoder_release_frame(decoder, frame);
        return GST_FLOW_ERROR;
    }
    // The frame's number travels with the packet through libavcodec's reordering and finds the frame again.
    packet->pts = frame->system_frame_number;
    if (GST_VIDEO_CODEC_FRAME_IS_SYNC_POINT(frame)) packet->flags |= AV_PKT_FLAG_KEY;
    // Gives up our reference only. The base class keeps the frame on its list, where OutputPicture
    // finds it by number, perhaps several packets later.
    gst_video_codec_frame_unref(frame);
    GstFlowReturn flow = GST_FLOW_OK;
    for (;;) {
        const int sent = avcodec_send_packet(self.context.get(), packet);
        // EAGAIN means libavcodec is full and did not take the packet: pictures are fetched to
        // make room, then the same packet is sent again.
        if (sent == AVERROR(EAGAIN)) {
            flow = ReceivePictures(decoder);
            if (flow != GST_FLOW_OK) break;
            continue;
        }
        if (sent < 0)
            GST_VIDEO_DECODER_ERROR(decoder, kDecodeErrorWeight, STREAM, DECODE, (nullptr),
                                    ("libavcodec refused a packet (%d)", sent), flow);
        // Also reached after a refused packet that was within the error limit, so pictures from
        // earlier packets still come out.
        if (flow == GST_FLOW_OK) flow = ReceivePictures(decoder);
        break;
    }
    // libavcodec took its own reference in the send, so this only empties the packet for the next
    // frame.
    av_packet_unref(packet);
    return flow;
}

// What libavcodec holds comes out; it takes packets again after the flush.
GstFlowReturn Drain(GstVideoDecoder* decoder) {
    auto& self = State(decoder);
    if (!self.context) return GST_FLOW_OK;
    GstFlowReturn flow = GST_FLOW_OK;
    // A null packet announces the end of input: libavcodec then gives out the pictures it held for
    // reordering, until EOF ends ReceivePictures.
    if (avcodec_send_packet(self.context.get(), nullptr) == 0) flow = ReceivePictures(decoder);
    avcodec_flush_buffers(self.context.get());
    return flow;
}

// For a seek: unlike Drain, it throws the held pictures away. The context stays open, so decoding
// goes on without a new SetFormat.
gboolean Flush(GstVideoDecoder* decoder) {
    auto& self = State(decoder);
    if (self.context) avcodec_flush_buffers(self.context.get());
    return TRUE;
}

gboolean DecideAllocation(GstVideoDecoder* decoder, GstQuery* query) {
    auto& self = State(decoder);
    // Without video meta, downstream expects GStreamer's default strides, which libavcodec's
    // padded planes need not have; the pictures are then copied.
    self.wrapPlanes = gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    GST_DEBUG_OBJECT(decoder, self.wrapPlanes ? "pictures leave in libavcodec's planes" : "pictures are copied out");
    // The base class still has to choose the buffer pool and allocator.
    return GST_VIDEO_DECODER_CLASS(bivora_video_dec_parent_class)->decide_allocation(decoder, query);
}

// Finalize calls this too, perhaps after the base class already has, so each field is left empty
// and a second run does nothing.
gboolean Stop(GstVideoDecoder* decoder) {
    auto& self = State(decoder);
    self.context.reset();
    if (self.input) gst_video_codec_state_unref(self.input);
    self.input = nullptr;
    self.output = {};
    return TRUE;
}

// Lets the shared max-threads property functions reach this element's field.
int& MaxThreads(GObject* object) {
    return State(object).maxThreads;
}

// Stop comes first because the input state is a raw pointer the state's destructor would not
// release. The parent's finalize comes last, as it leads to the instance's memory being freed.
void Finalize(GObject* object) {
    Stop(GST_VIDEO_DECODER(object));
    reinterpret_cast<BivoraVideoDec*>(object)->state.Destroy();
    G_OBJECT_CLASS(bivora_video_dec_parent_class)->finalize(object);
}

}  // namespace

static void bivora_video_dec_class_init(BivoraVideoDecClass* klass) {
    GST_DEBUG_CATEGORY_INIT(bivora_video_dec_debug, "bivoravideodec", 0, "video decoder over libavcodec");
    auto* object = G_OBJECT_CLASS(klass);
    object->finalize = Finalize;
    object->set_property = engine::SetMaxThreads<&MaxThreads>;
    object->get_property = engine::GetMaxThreads<&MaxThreads>;
    engine::InstallMaxThreadsProperty(object, "libavcodec's choice", G_MAXINT);
    auto* element = GST_ELEMENT_CLASS(klass);
    std::string sink = kSinkCaps;
    // Asked once, when the class is set up: without the decoder, AV1 is not in the sink template
    // and autoplugging passes this element over for it.
    if (avcodec_find_decoder_by_name(kAv1Decoder)) sink += kAv1SinkCaps;
    // The template takes its own reference to the caps; the temporary CapsPtr drops ours at the
    // end of the statement.
    gst_element_class_add_pad_template(element,
                                       gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                                            engine::CapsPtr(gst_caps_from_string(sink.c_str())).get()));
    gst_element_class_add_static_pad_template(element, &src_template);
    gst_element_class_set_static_metadata(element, "libavcodec video decoder", "Codec/Decoder/Video",
                                          "Decodes H.264, H.265, MPEG-1/2 and AV1 with libavcodec",
                                          "BivoraMediaPlayer");
    auto* video = GST_VIDEO_DECODER_CLASS(klass);
    video->set_format = SetFormat;
    video->handle_frame = HandleFrame;
    video->drain = Drain;
    video->finish = Drain;
    video->flush = Flush;
    video->stop = Stop;
    video->decide_allocation = DecideAllocation;
}

static void bivora_video_dec_init(BivoraVideoDec* self) {
    // Comes before anything that could call back into the element and reach State().
    self->state.Construct();
    // Each input buffer is one whole coded picture, so the base class skips its parse step and
    // calls HandleFrame directly.
    gst_video_decoder_set_packetized(GST_VIDEO_DECODER(self), TRUE);
    // The base class then turns data away until caps have come and SetFormat has accepted them.
    gst_video_decoder_set_needs_format(GST_VIDEO_DECODER(self), TRUE);
}

namespace engine {

bool RegisterLibavVideoDecoder(GstPlugin* plugin) {
    // One above primary, so it is tried before decoders registered at that rank.
    return gst_element_register(plugin, kLibavVideoDecoderFactory, GST_RANK_PRIMARY + 1, bivora_video_dec_get_type());
}

}  // namespace engine
