#include "engine/decoding/VorbisHeaderCheck.h"

#include "engine/decoding/StreamRefusal.h"
#include "engine/events/EngineMailbox.h"
#include "engine/GstPtr.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace engine {

namespace {

// libvorbis keeps the sample rate as a long and takes any non-zero value; vorbisdec hands it on as
// a gint. A rate above G_MAXINT (or more channels than positions it fills) leaves the output format
// invalid, vorbisdec decodes on regardless and libgstaudio divides by the zero frame size: SIGFPE on
// the streaming thread, the whole process gone. So the header is checked before the decoder sees it.
constexpr std::size_t kIdentificationSize = 30;
constexpr unsigned kMostChannels = 64;  // vorbisdec fills one position per channel in an array of 64

bool IsIdentification(const guint8* data, std::size_t size) {
    return size >= 7 && data[0] == 0x01 && std::memcmp(data + 1, "vorbis", 6) == 0;
}

// Empty when the header is usable, else what is wrong with it.
std::string DamageIn(const guint8* data, std::size_t size) {
    if (size < kIdentificationSize) return "identification header of " + std::to_string(size) + " bytes";
    const unsigned channels = data[11];
    const std::uint32_t rate = GST_READ_UINT32_LE(data + 12);
    const unsigned shortBlock = data[28] & 0x0f;
    const unsigned longBlock = data[28] >> 4;
    if (channels < 1 || channels > kMostChannels) return std::to_string(channels) + " channels";
    if (rate < 1 || rate > std::uint32_t(G_MAXINT)) return "sample rate " + std::to_string(rate);
    if (shortBlock < 6 || longBlock > 13 || shortBlock > longBlock)
        return "block sizes 2^" + std::to_string(shortBlock) + " and 2^" + std::to_string(longBlock);
    return {};
}

std::string DamageInBuffer(GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
    std::string damage = IsIdentification(map.data, map.size) ? DamageIn(map.data, map.size) : std::string();
    gst_buffer_unmap(buffer, &map);
    return damage;
}

// In-band headers arrive in the caps (Matroska, MP4) as well as in the stream (Ogg).
std::string DamageInCaps(GstCaps* caps) {
    if (!caps || gst_caps_get_size(caps) == 0) return {};
    const GValue* headers = gst_structure_get_value(gst_caps_get_structure(caps, 0), "streamheader");
    if (!headers || !GST_VALUE_HOLDS_ARRAY(headers)) return {};
    for (guint i = 0; i < gst_value_array_get_size(headers); ++i) {
        const GValue* header = gst_value_array_get_value(headers, i);
        if (!GST_VALUE_HOLDS_BUFFER(header)) continue;
        std::string damage = DamageInBuffer(gst_value_get_buffer(header));
        if (!damage.empty()) return damage;
    }
    return {};
}

void Refuse(GstPad* pad, const std::string& damage, const MailboxLink& link) {
    RefuseStream(pad, "The Vorbis stream is damaged.", "refused a Vorbis identification header with " + damage, link);
}

GstPadProbeReturn OnDecoderInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    // Once refused, nothing more of the stream reaches the decoder: it has no usable format to decode to.
    const bool refused = IsRefused(pad);
    std::string damage;
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        if (refused) return GST_PAD_PROBE_DROP;
        damage = DamageInBuffer(GST_PAD_PROBE_INFO_BUFFER(info));
    } else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        if (refused) return GST_PAD_PROBE_DROP;
        GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        for (guint i = 0; i < gst_buffer_list_length(list) && damage.empty(); ++i)
            damage = DamageInBuffer(gst_buffer_list_get(list, i));
    } else if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_CAPS) {
        if (refused) return GST_PAD_PROBE_DROP;
        GstCaps* caps = nullptr;
        gst_event_parse_caps(GST_PAD_PROBE_INFO_EVENT(info), &caps);
        damage = DamageInCaps(caps);
    }
    if (damage.empty()) return GST_PAD_PROBE_OK;
    Refuse(pad, damage, *static_cast<MailboxLink*>(data));
    return GST_PAD_PROBE_DROP;
}

bool DecodesVorbis(GstElement*, GstPad* input) {
    CapsPtr accepted(gst_pad_get_pad_template_caps(input));
    CapsPtr vorbis(gst_caps_new_empty_simple("audio/x-vorbis"));
    return accepted && gst_caps_can_intersect(accepted.get(), vorbis.get());
}

}  // namespace

void RefuseDamagedVorbisHeaders(GstElement* decodingBin, const std::shared_ptr<EngineMailbox>& mailbox) {
    CheckDecoderInputs(decodingBin, mailbox, &DecodesVorbis, &OnDecoderInput);
}

}  // namespace engine
