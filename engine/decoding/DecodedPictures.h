// How our video decoders hand a decoded picture downstream: in the decoding library's own planes, or copied into
// the negotiated pool; and how they let go of frames whose data gave no picture.
#pragma once

#include <gst/video/gstvideodecoder.h>

#include <array>

namespace engine {

// A decoded picture's planes where the library keeps them; unused planes are null.
struct PicturePlanes {
    GstVideoFormat format = GST_VIDEO_FORMAT_UNKNOWN;
    int width = 0, height = 0;
    std::array<guint8*, 3> data{};
    std::array<gint, 3> strides{};
};

// Takes one more reference to what owns the planes (nullptr when it cannot); release drops one.
using HoldPicture = gpointer (*)(gpointer owner);

// A buffer of read-only memories, one a plane, each holding its own reference to the owner, with the video meta
// of their offsets and strides; nullptr when a reference could not be taken.
GstBuffer* WrapPlanes(const PicturePlanes& planes, gpointer owner, HoldPicture hold, GDestroyNotify release);

// The planes (from WrapPlanes, nullptr when it failed) as the frame's output: themselves when downstream reads video
// meta, else copied into a buffer of the negotiated pool, for a downstream that cannot read planes at their own
// strides. False when there is no output.
bool SetOutputPlanes(GstVideoDecoder* decoder, GstVideoCodecFrame* frame, GstBuffer* planes, bool wrapPlanes);

// Lets go of every frame still waiting more than behind frames before the one just finished.
void ReleaseFramesBehind(GstVideoDecoder* decoder, guint32 finished, guint32 behind);

}  // namespace engine
