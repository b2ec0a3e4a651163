// Which of a file's decoded streams are played: one video and one audio; every other one is taken and discarded.
#pragma once

#include "engine/ResultCodes.h"

#include <gst/gst.h>

#include <cstddef>
#include <vector>

namespace engine {

enum class StreamKind { Video, Audio, Other };  // Other: text, subtitles, data

StreamKind KindOfCaps(const GstCaps* caps);
StreamKind KindOfPad(GstPad* pad);
// The container's "play this one by default" mark, as the demuxer passes it on with the stream.
bool MarkedDefault(GstPad* pad);

struct StreamOffer {
    StreamKind kind;
    bool markedDefault;
};

// The streams of one kind in the order they are tried for its branch: audio marked default first,
// then the rest in file order; video (and the rest) in file order.
std::vector<std::size_t> BranchCandidates(const std::vector<StreamOffer>& offers, StreamKind kind);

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
