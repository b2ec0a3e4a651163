// The frame-grabbing filter: a pass-through for packed BGR video that hands every frame's bytes to a callback.
#pragma once

#include "engine/graph/Filter.h"
#include "engine/MediaTypeRecord.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

// On the streaming thread: the frame's start time in seconds on the stream's time line, its bytes
// (lent for the call only), their count, and their layout (the input connection's media type, made once per format).
using FrameCallback =
    std::function<void(double startSeconds, const std::uint8_t* bytes, long length, const MediaTypeRecord& type)>;

class FrameGrabber {
public:
    static constexpr const char* kFactoryName = "bivoraframegrabber";

    // A new filter, or nullopt when the engine offers none (the test seam BIVORA_TEST_NO_FRAME_GRABBER=1
    // makes it so).
    static std::optional<FrameGrabber> Make();
    // The handle of a filter the graph holds; nullopt when it is not a frame grabber.
    static std::optional<FrameGrabber> Of(const Filter& filter);

    const Filter& AsFilter() const { return filter_; }

    // The input accepts a connection only while this type's major type, subtype and format type
    // are video, RGB24 and VideoInfo. Takes effect at the next connection.
    void SetAcceptedType(const MediaTypeRecord& accepted) const;
    MediaTypeRecord AcceptedType() const;
    // Keeps a reference to the latest frame that passed.
    void SetRetainLatest(bool retain) const;
    // After one frame the filter ends its stream.
    void SetOneShot(bool oneShot) const;
    // Buffer mode: each frame's bytes go to the callback; an empty one unbinds. A call already under
    // way finishes with the callback it started with.
    void SetBufferCallback(FrameCallback callback) const;

    // The media type of the current input connection, read afresh; nullopt while unconnected.
    std::optional<MediaTypeRecord> ConnectedType() const;
    // Bytes of the retained frame, 0 when none is kept.
    std::size_t RetainedFrameSize() const;

private:
    explicit FrameGrabber(Filter filter) : filter_(std::move(filter)) {}
    Filter filter_;
};

}  // namespace engine
