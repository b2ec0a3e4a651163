/*
 * Wraps a picture that a decoding library holds in a GstBuffer without copying it, then makes that
 * buffer a frame's output, either as it is or copied into a buffer of the negotiated pool.
 * WrapPlanes comes first, and its result, null included, goes to SetOutputPlanes, which only
 * borrows it: the caller still has its own reference to drop. ReleaseFramesBehind stands apart and
 * works on the base class's list of pending frames.
 */
#include "engine/decoding/DecodedPictures.h"

#include <gst/video/gstvideometa.h>

#include <cstdint>

namespace engine {

GstBuffer* WrapPlanes(const PicturePlanes& planes, gpointer owner, HoldPicture hold, GDestroyNotify release) {
    const GstVideoFormatInfo* finfo = gst_video_format_get_info(planes.format);
    GstBuffer* buffer = gst_buffer_new();
    std::array<gsize, GST_VIDEO_MAX_PLANES> offsets{};
    std::array<gint, GST_VIDEO_MAX_PLANES> strides{};
    gsize offset = 0;
    const guint count = GST_VIDEO_FORMAT_INFO_N_PLANES(finfo);
    for (guint plane = 0; plane < count; ++plane) {
        gint components[GST_VIDEO_MAX_COMPONENTS];
        gst_video_format_info_component(finfo, plane, components);
        // Rounds up for subsampled planes: a 4:2:0 picture 1081 lines high has 541 chroma rows.
        const int rows = GST_VIDEO_FORMAT_INFO_SCALE_HEIGHT(finfo, components[0], planes.height);
        const auto size = static_cast<gsize>(planes.strides[plane]) * static_cast<gsize>(rows);
        // One reference a plane, which its memory gives back through release. When a later hold
        // fails, dropping the buffer returns those already taken.
        gpointer held = hold(owner);
        if (!held) {
            gst_buffer_unref(buffer);
            return nullptr;
        }
        gst_buffer_append_memory(
            buffer, gst_memory_new_wrapped(GST_MEMORY_FLAG_READONLY, planes.data[plane], size, 0, size, held, release));
        // Offsets run across the memories as if they were joined: 1080 rows of 4:2:0 at strides
        // 1920, 960 and 960 start at 0, 2073600 and 2592000.
        offsets[plane] = offset;
        strides[plane] = planes.strides[plane];
        offset += size;
    }
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, planes.format, static_cast<guint>(planes.width),
                                   static_cast<guint>(planes.height), count, offsets.data(), strides.data());
    return buffer;
}

namespace {

bool CopyPlanes(GstVideoDecoder* decoder, GstVideoCodecFrame* frame, GstBuffer* planes) {
    GstVideoCodecState* output = gst_video_decoder_get_output_state(decoder);
    if (!output) return false;
    GstVideoInfo info = output->info;
    gst_video_codec_state_unref(output);
    if (gst_video_decoder_allocate_output_frame(decoder, frame) != GST_FLOW_OK) return false;
    GstVideoFrame from;
    GstVideoFrame to;
    // The map takes the strides from the buffer's video meta, so they may differ from the pool's.
    if (!gst_video_frame_map(&from, &info, planes, GST_MAP_READ)) return false;
    const bool mapped = gst_video_frame_map(&to, &info, frame->output_buffer, GST_MAP_WRITE);
    const bool copied = mapped && gst_video_frame_copy(&to, &from);
    if (mapped) gst_video_frame_unmap(&to);
    gst_video_frame_unmap(&from);
    return copied;
}

}  // namespace

bool SetOutputPlanes(GstVideoDecoder* decoder, GstVideoCodecFrame* frame, GstBuffer* planes, bool wrapPlanes) {
    if (!planes) return false;
    if (!wrapPlanes) return CopyPlanes(decoder, frame, planes);
    gst_buffer_replace(&frame->output_buffer, planes);
    return true;
}

void ReleaseFramesBehind(GstVideoDecoder* decoder, guint32 finished, guint32 behind) {
    GList* frames = gst_video_decoder_get_frames(decoder);
    for (GList* item = frames; item; item = item->next) {
        auto* pending = static_cast<GstVideoCodecFrame*>(item->data);
        // Signed, so a frame newer than the finished one gives a negative distance and stays. With
        // finished 10 and behind 3, frame 6 goes and frame 7 stays.
        if (std::int64_t(finished) - std::int64_t(pending->system_frame_number) > std::int64_t(behind))
            gst_video_decoder_release_frame(decoder, gst_video_codec_frame_ref(pending));
    }
    g_list_free_full(frames, reinterpret_cast<GDestroyNotify>(gst_video_codec_frame_unref));
}

}  // namespace engine
