// A GstAudioDecoder over libavcodec. libavcodec's AAC and MP3 decoders give planar samples; they leave here
// interleaved, as every element downstream takes them.
#include "engine/decoding/LibavAudioDecoder.h"

#include "engine/decoding/LibavPtr.h"
#include "engine/elements/ElementState.h"
#include "engine/GstPtr.h"

#include <gst/audio/gstaudiodecoder.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// The context is null before SetFormat succeeds and after Stop, which HandleFrame reports as not
// negotiated. The packet and the frame are allocated once and reused, so each use must end with an
// unref. While negotiated is true, output is the format the base class accepted.
struct AudioDecoderState {
    engine::AvCodecContextPtr context;
    engine::AvPacketPtr packet{av_packet_alloc()};
    engine::AvFramePtr samples{av_frame_alloc()};
    GstAudioInfo output{};
    bool negotiated = false;
};

// GObject allocates this as plain memory and runs no C++ constructor or destructor: the init
// function constructs state and Finalize destroys it. The parent must stay the first member, or
// the casts between the types break.
struct BivoraAudioDec {
    GstAudioDecoder parent;
    engine::ElementState<AudioDecoderState> state;
};

struct BivoraAudioDecClass {
    GstAudioDecoderClass parent_class;
};

// No parse method is set, so each buffer reaches HandleFrame as it arrives and counts as one
// frame; MPEG-1 audio must therefore come from a parser.
GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/mpeg, mpegversion=(int){ 2, 4 }, stream-format=(string){ raw, adts, loas }; "
                    "audio/mpeg, mpegversion=(int)1, layer=(int)[ 1, 3 ], parsed=(boolean)true"));
// The formats are those FormatOf can return; one added there must be listed here too, or it cannot
// be negotiated.
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("audio/x-raw, format=(string){ F32LE, S16LE, S32LE }, "
                                            "layout=(string)interleaved, rate=(int)[ 1, MAX ], "
                                            "channels=(int)[ 1, 64 ]"));

// Each failure adds this to the base class's error count. The error macro leaves flow at OK until
// the count passes the element's max-errors, then posts an error and sets GST_FLOW_ERROR.
constexpr int kDecodeErrorWeight = 1;

}  // namespace

// The macro declares the static class_init and init functions at this scope, so their definitions
// below must stay outside the anonymous namespace. It also defines the parent class pointer that
// Finalize uses.
G_DEFINE_TYPE(BivoraAudioDec, bivora_audio_dec, GST_TYPE_AUDIO_DECODER)

GST_DEBUG_CATEGORY_STATIC(bivora_audio_dec_debug);
#define GST_CAT_DEFAULT bivora_audio_dec_debug

namespace {

AudioDecoderState& State(gpointer object) {
    return reinterpret_cast<BivoraAudioDec*>(object)->state.Get();
}

// LOAS needs the LATM decoder, which unpacks that framing itself; raw and ADTS go to the plain AAC
// one. Version 1 with layer 2 gives MP2, and without a layer MP3.
AVCodecID CodecFor(const GstStructure* format) {
    int version = 0;
    gst_structure_get_int(format, "mpegversion", &version);
    if (version != 1) {
        const gchar* framing = gst_structure_get_string(format, "stream-format");
        return framing && std::strcmp(framing, "loas") == 0 ? AV_CODEC_ID_AAC_LATM : AV_CODEC_ID_AAC;
    }
    int layer = 3;
    gst_structure_get_int(format, "layer", &layer);
    return layer == 1 ? AV_CODEC_ID_MP1 : layer == 2 ? AV_CODEC_ID_MP2 : AV_CODEC_ID_MP3;
}

gboolean SetFormat(GstAudioDecoder* decoder, GstCaps* caps) {
    auto& self = State(decoder);
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    const AVCodec* codec = avcodec_find_decoder(CodecFor(format));
    if (!codec) return FALSE;
    // Raw AAC has no headers, so its configuration comes only in codec_data; ADTS, LOAS and MPEG-1
    // frames describe themselves.
    const GValue* setup = gst_structure_get_value(format, "codec_data");
    self.context =
        engine::MakeCodecContext(codec, setup && GST_VALUE_HOLDS_BUFFER(setup) ? gst_value_get_buffer(setup) : nullptr);
    if (!self.context) return FALSE;
    int rate = 0;
    int channels = 0;
    // Only a starting point for the codec, set before it opens: the output format comes from the
    // decoded frames.
    if (gst_structure_get_int(format, "rate", &rate)) self.context->sample_rate = rate;
    if (gst_structure_get_int(format, "channels", &channels) && channels > 0)
        av_channel_layout_default(&self.context->ch_layout, channels);
    if (avcodec_open2(self.context.get(), codec, nullptr) < 0) {
        // An unopened context must not stay behind, since HandleFrame takes any non-null one as
        // ready.
        self.context.reset();
        return FALSE;
    }
    GST_DEBUG_OBJECT(decoder, "%s for %" GST_PTR_FORMAT, codec->name, static_cast<gpointer>(caps));
    // Makes the first frame from the new context announce its format again, even if it equals the
    // old one.
    self.negotiated = false;
    return TRUE;
}

GstAudioFormat FormatOf(AVSampleFormat format) {
    // Planar formats count as their packed twins, since AppendInterleaved changes the layout:
    // planar float becomes F32LE. Doubles and 8-bit samples have no match, and Negotiate refuses
    // them.
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_FLT:
            return GST_AUDIO_FORMAT_F32LE;
        case AV_SAMPLE_FMT_S16:
            return GST_AUDIO_FORMAT_S16LE;
        case AV_SAMPLE_FMT_S32:
            return GST_AUDIO_FORMAT_S32LE;
        default:
            return GST_AUDIO_FORMAT_UNKNOWN;
    }
}

// libavcodec's native order is GStreamer's for these, bit for bit.
constexpr std::array<GstAudioChannelPosition, 11> kPositions = {
    GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT,
    GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT,
    GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER,
    GST_AUDIO_CHANNEL_POSITION_LFE1,
    GST_AUDIO_CHANNEL_POSITION_REAR_LEFT,
    GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT,
    GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER,
    GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER,
    GST_AUDIO_CHANNEL_POSITION_REAR_CENTER,
    GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT,
    GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT,
};

// The stream's positions, or none (GStreamer's default for the count) for a layout outside the common ones.
bool PositionsOf(const AVChannelLayout& layout, std::vector<GstAudioChannelPosition>& positions) {
    // libavcodec marks mono as front centre, which the table would turn into FRONT_CENTER instead
    // of GStreamer's own mono position.
    if (layout.nb_channels == 1) {
        positions = {GST_AUDIO_CHANNEL_POSITION_MONO};
        return true;
    }
    // The mask is valid in native order only; other orders use the union differently or not at
    // all.
    if (layout.order != AV_CHANNEL_ORDER_NATIVE) return false;
    // Channels lie in the order of their mask bits, so walking upwards gives their positions in
    // sample order. 5.1 with side speakers, mask 0x60F, sets bits 0 to 3, 9 and 10: left, right,
    // centre, LFE, side left, side right.
    for (unsigned bit = 0; bit < 64; ++bit) {
        if (!(layout.u.mask & (uint64_t{1} << bit))) continue;
        // The list may be partly filled by now; Negotiate ignores it on false.
        if (bit >= kPositions.size()) return false;
        positions.push_back(kPositions[bit]);
    }
    // gst_audio_info_set_format reads one position per channel, so a shorter list would be read
    // past its end.
    return static_cast<int>(positions.size()) == layout.nb_channels;
}

bool Negotiate(GstAudioDecoder* decoder, const AVFrame& samples) {
    auto& self = State(decoder);
    const GstAudioFormat format = FormatOf(static_cast<AVSampleFormat>(samples.format));
    const int channels = samples.ch_layout.nb_channels;
    if (format == GST_AUDIO_FORMAT_UNKNOWN || channels <= 0 || samples.sample_rate <= 0) return false;
    // Runs for every decoded frame, so an unchanged format, channel count and rate must not set
    // the output format again.
    if (self.negotiated && GST_AUDIO_INFO_FORMAT(&self.output) == format &&
        GST_AUDIO_INFO_CHANNELS(&self.output) == channels && GST_AUDIO_INFO_RATE(&self.output) == samples.sample_rate)
        return true;
    std::vector<GstAudioChannelPosition> positions;
    const bool positioned = PositionsOf(samples.ch_layout, positions);
    gst_audio_info_set_format(&self.output, format, samples.sample_rate, channels,
                              positioned ? positions.data() : nullptr);
    self.negotiated = gst_audio_decoder_set_output_format(decoder, &self.output);
    return self.negotiated;
}

// Appends the frame's samples interleaved: planar ones channel by channel into their slots.
void AppendInterleaved(const AVFrame& samples, std::vector<uint8_t>& out) {
    const auto format = static_cast<AVSampleFormat>(samples.format);
    const int bytes = av_get_bytes_per_sample(format);
    const int channels = samples.ch_layout.nb_channels;
    const std::size_t frameBytes = static_cast<std::size_t>(bytes) * static_cast<std::size_t>(channels);
    // The resize may move the storage, so the write pointer is taken only after it.
    const std::size_t start = out.size();
    out.resize(start + frameBytes * static_cast<std::size_t>(samples.nb_samples));
    uint8_t* to = out.data() + start;
    if (!av_sample_fmt_is_planar(format)) {
        // Packed samples have all channels in the first plane. extended_data also reaches planes
        // beyond the eight that a frame's data array can hold.
        std::memcpy(to, samples.extended_data[0], frameBytes * static_cast<std::size_t>(samples.nb_samples));
        return;
    }
    // For planar stereo float, a sample is 4 bytes and a frame 8: sample 3 of channel 1 goes from
    // byte 12 of its plane to byte 3 * 8 + 4 = 28 of the output.
    for (int channel = 0; channel < channels; ++channel) {
        const uint8_t* from = samples.extended_data[channel];
        for (int i = 0; i < samples.nb_samples; ++i)
            std::memcpy(to + static_cast<std::size_t>(i) * frameBytes + static_cast<std::size_t>(channel * bytes),
                        from + static_cast<std::size_t>(i * bytes), static_cast<std::size_t>(bytes));
    }
}

// Everything libavcodec has ready, as one buffer for the packet that brought it.
GstFlowReturn ReceiveSamples(GstAudioDecoder* decoder, int inputFrames) {
    auto& self = State(decoder);
    std::vector<uint8_t> decoded;
    GstFlowReturn flow = GST_FLOW_OK;
    for (;;) {
        const int received = avcodec_receive_frame(self.context.get(), self.samples.get());
        // EAGAIN means the codec wants another packet; EOF ends a drain.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
        if (received < 0) {
            GST_AUDIO_DECODER_ERROR(decoder, kDecodeErrorWeight, STREAM, DECODE, (nullptr),
                                    ("libavcodec could not decode samples (%d)", received), flow);
            if (flow != GST_FLOW_OK) return flow;
            continue;
        }
        // A change of layout mid-packet: what came before leaves in the old one.
        if (!decoded.empty() && (GST_AUDIO_INFO_RATE(&self.output) != self.samples->sample_rate ||
                                 GST_AUDIO_INFO_CHANNELS(&self.output) != self.samples->ch_layout.nb_channels)) {
            av_frame_unref(self.samples.get());
            continue;
        }
        if (!Negotiate(decoder, *self.samples)) {
            av_frame_unref(self.samples.get());
            GST_ELEMENT_ERROR(decoder, CORE, NEGOTIATION, (nullptr), ("no output format for libavcodec's samples"));
            return GST_FLOW_NOT_NEGOTIATED;
        }
        AppendInterleaved(*self.samples, decoded);
        av_frame_unref(self.samples.get());
    }
    // A codec may take a packet and give no samples yet. Finishing with a null buffer still
    // retires that input, which keeps the base class's count of pending frames in step.
    if (decoded.empty()) return inputFrames ? gst_audio_decoder_finish_frame(decoder, nullptr, inputFrames) : flow;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, decoded.size(), nullptr);
    gst_buffer_fill(buffer, 0, decoded.data(), decoded.size());
    // What a drain brings out answers no new input.
    return inputFrames ? gst_audio_decoder_finish_frame(decoder, buffer, inputFrames)
                       : gst_audio_decoder_finish_subframe(decoder, buffer);
}

GstFlowReturn HandleFrame(GstAudioDecoder* decoder, GstBuffer* input) {
    auto& self = State(decoder);
    if (!self.context) return GST_FLOW_NOT_NEGOTIATED;
    if (!input) {  // drain
        if (avcodec_send_packet(self.context.get(), nullptr) != 0) return GST_FLOW_OK;
        const GstFlowReturn flow = ReceiveSamples(decoder, 0);
        // After the null packet the codec takes no more input until it is flushed, and a drain can
        // come mid-stream with more data to follow.
        avcodec_flush_buffers(self.context.get());
        return flow;
    }
    GstMapInfo map;
    if (!gst_buffer_map(input, &map, GST_MAP_READ)) return GST_FLOW_ERROR;
    AVPacket* packet = self.packet.get();
    // The copy gives libavcodec the zeroed padding it requires after the data, which a GstBuffer
    // does not promise. It also lets the input be unmapped before decoding.
    const bool made = av_new_packet(packet, static_cast<int>(map.size)) == 0;
    if (made) std::memcpy(packet->data, map.data, map.size);
    gst_buffer_unmap(input, &map);
    if (!made) return GST_FLOW_ERROR;
    const int sent = avcodec_send_packet(self.context.get(), packet);
    // The codec keeps its own reference to what it accepted, so the packet can be emptied for the
    // next call.
    av_packet_unref(packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        GstFlowReturn flow = GST_FLOW_OK;
        GST_AUDIO_DECODER_ERROR(decoder, kDecodeErrorWeight, STREAM, DECODE, (nullptr),
                                ("libavcodec refused a packet (%d)", sent), flow);
        if (flow != GST_FLOW_OK) return flow;
        // Retires the refused input without samples, so the stream goes on with the next buffer.
        return gst_audio_decoder_finish_frame(decoder, nullptr, 1);
    }
    return ReceiveSamples(decoder, 1);
}

void Flush(GstAudioDecoder* decoder, gboolean) {
    auto& self = State(decoder);
    // Drops what the codec holds from before a seek but keeps it open, as the caps may not come
    // again.
    if (self.context) avcodec_flush_buffers(self.context.get());
}

gboolean Stop(GstAudioDecoder* decoder) {
    auto& self = State(decoder);
    self.context.reset();
    self.negotiated = false;
    return TRUE;
}

void Finalize(GObject* object) {
    // The context must go while state still exists, and the parent's finalize comes last because
    // it frees the instance.
    Stop(GST_AUDIO_DECODER(object));
    reinterpret_cast<BivoraAudioDec*>(object)->state.Destroy();
    G_OBJECT_CLASS(bivora_audio_dec_parent_class)->finalize(object);
}

}  // namespace

static void bivora_audio_dec_class_init(BivoraAudioDecClass* klass) {
    GST_DEBUG_CATEGORY_INIT(bivora_audio_dec_debug, "bivoraaudiodec", 0, "audio decoder over libavcodec");
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);
    gst_element_class_set_static_metadata(element, "libavcodec audio decoder", "Codec/Decoder/Audio",
                                          "Decodes AAC and MPEG audio with libavcodec", "BivoraMediaPlayer");
    auto* audio = GST_AUDIO_DECODER_CLASS(klass);
    audio->set_format = SetFormat;
    audio->handle_frame = HandleFrame;
    audio->flush = Flush;
    audio->stop = Stop;
}

static void bivora_audio_dec_init(BivoraAudioDec* self) {
    self->state.Construct();
    // Drainable lets the base class call HandleFrame with a null buffer. Needing a format makes it
    // refuse data that arrives before caps.
    gst_audio_decoder_set_drainable(GST_AUDIO_DECODER(self), TRUE);
    gst_audio_decoder_set_needs_format(GST_AUDIO_DECODER(self), TRUE);
}

namespace engine {

bool RegisterLibavAudioDecoder(GstPlugin* plugin) {
    // One above primary, so autoplugging tries this decoder before those of primary rank.
    return gst_element_register(plugin, kLibavAudioDecoderFactory, GST_RANK_PRIMARY + 1, bivora_audio_dec_get_type());
}

}  // namespace engine
