/*
 * Allocates a codec context, not yet opened, and gives it its own copy of the stream's setup
 * bytes; the caller sets its other fields and then opens it.
 */
#include "engine/decoding/LibavPtr.h"

#include <gst/gst.h>

#include <cstring>

namespace engine {

AvCodecContextPtr MakeCodecContext(const AVCodec* codec, GstBuffer* codecData) {
    AvCodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || !codecData) return context;
    GstMapInfo map;
    if (!gst_buffer_map(codecData, &map, GST_MAP_READ)) return context;
    // libavutil's allocator, because the context releases extradata with av_freep.
    auto* bytes = static_cast<uint8_t*>(av_mallocz(map.size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (bytes) {
        std::memcpy(bytes, map.data, map.size);
        context->extradata = bytes;  // the context frees it
        context->extradata_size = static_cast<int>(map.size);
    }
    gst_buffer_unmap(codecData, &map);
    return context;
}

}  // namespace engine
