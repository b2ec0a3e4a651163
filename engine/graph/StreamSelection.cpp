#include "engine/graph/StreamSelection.h"

#include "engine/BinWalk.h"
#include "engine/GstPtr.h"

#include <algorithm>
#include <string_view>

namespace engine {

namespace {

// Subtitles as the decoding bin hands them on: plain or marked-up text, and ASS/SSA kept as it is so that its
// own styles are drawn.
bool IsSubtitleMedia(std::string_view media) {
    return media == "text/x-raw" || media == "application/x-ass" || media == "application/x-ssa";
}

// The demuxer that the stream comes out of, inside the decoding bin whose pad it is.
ElementPtr DemuxerOf(GstPad* decoded) {
    ElementPtr bin(gst_pad_get_parent_element(decoded));
    if (!bin || !GST_IS_BIN(bin.get())) return {};
    for (auto& element : ElementsOf(gst_bin_iterate_recurse(GST_BIN(bin.get())))) {
        const char* klass = gst_element_get_metadata(element.get(), GST_ELEMENT_METADATA_KLASS);
        if (klass && std::string_view(klass).find("Demux") != std::string_view::npos) return std::move(element);
    }
    return {};
}

// ISO files (MP4, QuickTime) carry no default flag: a track is enabled or not, and qtdemux tells only the
// disabled ones (GST_STREAM_FLAG_UNSELECT).
bool EnabledMeansDefault(GstPad* decoded) {
    ElementPtr demuxer = DemuxerOf(decoded);
    if (!demuxer) return false;
    GstElementFactory* factory = gst_element_get_factory(demuxer.get());
    return factory && std::string_view(GST_OBJECT_NAME(factory)) == "qtdemux";
}

}  // namespace

StreamKind KindOfCaps(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return StreamKind::Other;
    const char* media = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    // A still or animated picture is shown as video.
    if (g_str_has_prefix(media, "video/") || g_str_has_prefix(media, "image/")) return StreamKind::Video;
    if (g_str_has_prefix(media, "audio/")) return StreamKind::Audio;
    if (IsSubtitleMedia(media)) return StreamKind::Subtitle;
    return StreamKind::Other;
}

StreamKind KindOfPad(GstPad* pad) {
    CapsPtr caps(gst_pad_get_current_caps(pad));
    if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
    return KindOfCaps(caps.get());
}

TrackMark MarkOfFlags(GstStreamFlags flags, bool enabledMeansDefault) {
    if (flags & GST_STREAM_FLAG_UNSELECT) return TrackMark::Disabled;
    if (flags & GST_STREAM_FLAG_SELECT) return TrackMark::Default;
    return enabledMeansDefault ? TrackMark::Default : TrackMark::Unmarked;
}

TrackMark MarkOfPad(GstPad* pad) {
    GstEvent* start = gst_pad_get_sticky_event(pad, GST_EVENT_STREAM_START, 0);
    if (!start) return TrackMark::Unmarked;
    GstStreamFlags flags = GST_STREAM_FLAG_NONE;
    gst_event_parse_stream_flags(start, &flags);
    gst_event_unref(start);
    return MarkOfFlags(flags, EnabledMeansDefault(pad));
}

std::vector<std::size_t> BranchCandidates(const std::vector<StreamOffer>& offers, StreamKind kind) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < offers.size(); ++i)
        if (offers[i].kind == kind) candidates.push_back(i);
    if (kind != StreamKind::Audio) return candidates;
    // TrackMark's order is the order of preference.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](std::size_t a, std::size_t b) { return offers[a].mark < offers[b].mark; });
    return candidates;
}

std::optional<std::size_t> DrawnSubtitle(const std::vector<StreamOffer>& offers) {
    for (std::size_t i = 0; i < offers.size(); ++i)
        if (offers[i].kind == StreamKind::Subtitle && (offers[i].mark == TrackMark::Default || offers[i].forced))
            return i;
    return std::nullopt;
}

HResult RenderOutcome(const RenderTally& tally) {
    // Nothing to play: no decoder for the sound or the picture, or only text and data that nothing presents.
    if (!tally.videoRendered && !tally.audioRendered)
        return tally.videoUndecodable || tally.audioUndecodable ? result::UnsupportedStream : result::NoRenderer;
    if (tally.videoUndecodable && !tally.videoRendered) return result::VideoNotRendered;
    if (tally.audioUndecodable && !tally.audioRendered) return result::AudioNotRendered;
    return result::Ok;
}

}  // namespace engine
