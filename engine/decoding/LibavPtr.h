// Owning handles for libavcodec's context, packet and frame, freed by libavcodec's own functions.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gst/gst.h>

#include <memory>

namespace engine {

struct AvCodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct AvPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AvFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;

// A context for the codec with the stream's setup bytes (avcC, hvcC, av1C, AudioSpecificConfig) as extradata,
// padded as libavcodec reads past the end; null when libavcodec cannot allocate.
AvCodecContextPtr MakeCodecContext(const AVCodec* codec, GstBuffer* codecData);

}  // namespace engine
