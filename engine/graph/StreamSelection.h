// Which of a file's decoded streams are played: one video, one audio and a subtitle track the container marks;
// every other one is taken and discarded.
#pragma once

#include "engine/results/ResultCodes.h"

#include <gst/gst.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace engine {

enum class StreamKind { Video, Audio, Subtitle, Other };  // Other: data, and anything else nobody presents

StreamKind KindOfCaps(const GstCaps* caps);
StreamKind KindOfPad(GstPad* pad);

// What the container says of a track: play it by default, nothing, or leave it out unless asked.
enum class TrackMark { Default, Unmarked, Disabled };
// The mark as the demuxer passes it on with the stream. Matroska marks the default tracks; MP4 only clears the
// enabled flag of the tracks it keeps out of a default playback, so there an enabled track is a default one.
TrackMark MarkOfPad(GstPad* pad);
TrackMark MarkOfFlags(GstStreamFlags flags, bool enabledMeansDefault);

struct StreamOffer {
    StreamKind kind;
    TrackMark mark;
    bool forced = false;  // to be shown whatever the user's choice (a sign, a foreign line in a film)
};

// The streams of one kind in the order they are tried for its branch: audio marked default first, disabled
// ones last, each group in file order; video (and the rest) in file order.
std::vector<std::size_t> BranchCandidates(const std::vector<StreamOffer>& offers, StreamKind kind);

// The subtitle track drawn into the picture: the first marked default or forced; none when no track is so marked.
std::optional<std::size_t> DrawnSubtitle(const std::vector<StreamOffer>& offers);

struct RenderTally {
    bool videoRendered = false;
    bool audioRendered = false;
    bool videoUndecodable = false;  // a video stream came that could not be decoded or linked
    bool audioUndecodable = false;
};

// 0 when what could be played is all there is to play; a kind left out means the file is not played;
// nothing playable is a failure.
HResult RenderOutcome(const RenderTally& tally);

}  // namespace engine
