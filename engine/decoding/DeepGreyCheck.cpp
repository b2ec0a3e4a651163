#include "engine/decoding/DeepGreyCheck.h"

#include "engine/decoding/Dav1dDecoder.h"
#include "engine/decoding/LibavVideoDecoder.h"
#include "engine/decoding/StreamRefusal.h"
#include "engine/events/EngineMailbox.h"
#include "engine/GstPtr.h"

#include <gst/video/gstvideodecoder.h>
#include <gst/video/video-format.h>

#include <string_view>

namespace engine {

namespace {

// libav decodes such pictures to its 10- and 12-bit grey, for which GStreamer 1.22 has no format. The first one
// fails to negotiate, but the decoder keeps its size and format as its own; it takes the next one as negotiated
// and fails to allocate for it, and when that happens in a drain (the end of the stream, new caps, a gap) it
// writes through the input frame that a drain does not have: a crash on the streaming thread. With direct
// rendering it sets its own pool up from that unnamed format before. libde265, the other H.265 decoder, outputs
// 8-bit 4:2:0 only: on such a stream it delivers no picture and never ends. aom's AV1 decoder delivers such
// pictures as 10-bit 4:2:0 and keeps them; dav1d delivers them as grey, which ours refuses.
constexpr guint kDeepestNamedGrey = 8;

// decodebin's answer to autoplug-select, from its enum (not in a public header).
enum AutoplugSelect { kTry = 0, kSkip = 2 };

bool NamesDeepFormat(const GValue* format) {
    if (!G_VALUE_HOLDS_STRING(format)) return false;
    const GstVideoFormatInfo* info =
        gst_video_format_get_info(gst_video_format_from_string(g_value_get_string(format)));
    return info && GST_VIDEO_FORMAT_INFO_DEPTH(info, 0) > kDeepestNamedGrey;
}

bool ListsDeepFormat(const GstCaps* caps) {
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GValue* formats = gst_structure_get_value(gst_caps_get_structure(caps, i), "format");
        if (formats && !GST_VALUE_HOLDS_LIST(formats) && NamesDeepFormat(formats)) return true;
        for (guint f = 0; formats && GST_VALUE_HOLDS_LIST(formats) && f < gst_value_list_get_size(formats); ++f)
            if (NamesDeepFormat(gst_value_list_get_value(formats, f))) return true;
    }
    return false;
}

bool OutputsDeeperThanEightBits(GstElementFactory* factory) {
    for (const GList* item = gst_element_factory_get_static_pad_templates(factory); item; item = item->next) {
        auto* pad = static_cast<GstStaticPadTemplate*>(item->data);
        if (pad->direction != GST_PAD_SRC) continue;
        CapsPtr caps(gst_static_caps_get(&pad->static_caps));
        if (caps && ListsDeepFormat(caps.get())) return true;
    }
    return false;
}

// libav's and ours by name: their templates list deep formats, but their grey is none of them.
bool CannotDeliverDeepGrey(GstElementFactory* factory) {
    if (!factory || !gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER)) return false;
    const std::string_view name = GST_OBJECT_NAME(factory);
    return name.starts_with("avdec_") || name == kLibavVideoDecoderFactory || name == kDav1dDecoderFactory ||
           !OutputsDeeperThanEightBits(factory);
}

int OnAutoplugSelect(GstElement*, GstPad*, GstCaps* caps, GstElementFactory* factory, gpointer) {
    return CarriesDeepGrey(caps) && CannotDeliverDeepGrey(factory) ? kSkip : kTry;
}

// Streaming thread. Once refused, no picture of the stream reaches the decoder; events still do, and what it
// holds from before the change drains at the end as it should.
GstPadProbeReturn OnDecoderInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    if (info->type & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST))
        return IsRefused(pad) ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    if (IsRefused(pad)) return GST_PAD_PROBE_DROP;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!CarriesDeepGrey(caps)) return GST_PAD_PROBE_OK;
    RefuseStream(pad, "The video stream turned to pictures that cannot be shown.",
                 "refused grey pictures deeper than 8 bits", *static_cast<MailboxLink*>(data));
    return GST_PAD_PROBE_DROP;
}

bool IsDecoderWithoutDeepGrey(GstElement* decoder, GstPad*) {
    return GST_IS_VIDEO_DECODER(decoder) && CannotDeliverDeepGrey(gst_element_get_factory(decoder));
}

}  // namespace

bool CarriesDeepGrey(const GstCaps* caps) {
    if (!caps || gst_caps_get_size(caps) == 0) return false;
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    const char* chroma = gst_structure_get_string(format, "chroma-format");
    guint depth = 0;
    return chroma && std::string_view(chroma) == "4:0:0" && gst_structure_get_uint(format, "bit-depth-luma", &depth) &&
           depth > kDeepestNamedGrey;
}

void RefuseDeepGreyPictures(GstElement* decodingBin, const std::shared_ptr<EngineMailbox>& mailbox) {
    g_signal_connect(decodingBin, "autoplug-select", G_CALLBACK(&OnAutoplugSelect), nullptr);
    CheckDecoderInputs(decodingBin, mailbox, &IsDecoderWithoutDeepGrey, &OnDecoderInput);
}

}  // namespace engine
