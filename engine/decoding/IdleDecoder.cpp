#include "engine/decoding/IdleDecoder.h"

#include <gst/audio/gstaudiodecoder.h>
#include <gst/video/gstvideodecoder.h>

namespace engine {

namespace {

GstPadProbeReturn DropData(GstPad*, GstPadProbeInfo*, gpointer) {
    return GST_PAD_PROBE_DROP;
}

// The element that produces what leaves the bin at decoded: the ghost pad's target's parent.
ElementPtr ProducerOf(GstPad* decoded) {
    if (!GST_IS_GHOST_PAD(decoded)) return ElementPtr(gst_pad_get_parent_element(decoded));
    PadPtr target(gst_ghost_pad_get_target(GST_GHOST_PAD(decoded)));
    return ElementPtr(target ? gst_pad_get_parent_element(target.get()) : nullptr);
}

}  // namespace

PadProbe IdleDecoderBehind(GstPad* decoded) {
    // A few steps up at most: a decoder may be followed by a converter inside the bin.
    ElementPtr element = ProducerOf(decoded);
    for (int step = 0; element && step < 4; ++step) {
        PadPtr input(gst_element_get_static_pad(element.get(), "sink"));
        if (!input) return {};
        if (GST_IS_AUDIO_DECODER(element.get()) || GST_IS_VIDEO_DECODER(element.get()))
            return PadProbe::Install(
                input.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), &DropData);
        PadPtr upstream(gst_pad_get_peer(input.get()));
        element.reset(upstream ? gst_pad_get_parent_element(upstream.get()) : nullptr);
    }
    return {};
}

}  // namespace engine
