/*
 * Sorts streams into video, audio and other by their caps, orders the candidates for a branch, and
 * turns a tally of what was rendered into one result code.
 */
#include "engine/StreamSelection.h"

#include "engine/GstPtr.h"

namespace engine {

StreamKind KindOfCaps(const GstCaps* caps) {
    // Empty and ANY caps hold no structure, so they must be turned away before the first one is
    // read.
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return StreamKind::Other;
    const char* media = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    // A still or animated picture is shown as video.
    if (g_str_has_prefix(media, "video/") || g_str_has_prefix(media, "image/")) return StreamKind::Video;
    if (g_str_has_prefix(media, "audio/")) return StreamKind::Audio;
    return StreamKind::Other;
}

StreamKind KindOfPad(GstPad* pad) {
    CapsPtr caps(gst_pad_get_current_caps(pad));
    // A pad without negotiated caps is judged by what it could carry.
    if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
    return KindOfCaps(caps.get());
}

bool MarkedDefault(GstPad* pad) {
    // This returns a reference of our own, dropped once the flags are read.
    GstEvent* start = gst_pad_get_sticky_event(pad, GST_EVENT_STREAM_START, 0);
    if (!start) return false;
    GstStreamFlags flags = GST_STREAM_FLAG_NONE;
    gst_event_parse_stream_flags(start, &flags);
    gst_event_unref(start);
    return (flags & GST_STREAM_FLAG_SELECT) != 0;
}

// Returns indices into offers: with three audio streams and only the last marked, audio gives 2,
// 0, 1.
std::vector<std::size_t> BranchCandidates(const std::vector<StreamOffer>& offers, StreamKind kind) {
    std::vector<std::size_t> marked, rest;
    for (std::size_t i = 0; i < offers.size(); ++i) {
        if (offers[i].kind != kind) continue;
        (kind == StreamKind::Audio && offers[i].markedDefault ? marked : rest).push_back(i);
    }
    marked.insert(marked.end(), rest.begin(), rest.end());
    return marked;
}

HResult RenderOutcome(const RenderTally& tally) {
    // Nothing to play: no decoder for the sound or the picture, or only text and data that nothing presents.
    if (!tally.videoRendered && !tally.audioRendered)
        return tally.videoUndecodable || tally.audioUndecodable ? result::UnsupportedStream : result::NoRenderer;
    // At least one kind plays from here on. An undecodable video stream counts only if no other
    // video was rendered, and video is reported before audio.
    if (tally.videoUndecodable && !tally.videoRendered) return result::VideoNotRendered;
    if (tally.audioUndecodable && !tally.audioRendered) return result::AudioNotRendered;
    return result::Ok;
}

}  // namespace engine
