#include "engine/graph/PadSplice.h"

#include "engine/GstPtr.h"

namespace engine {

bool SpliceAfter(GstPad* upstream, GstElement* stage, const char* inputName) {
    PadPtr downstream(gst_pad_get_peer(upstream));
    PadPtr input(gst_element_get_static_pad(stage, inputName));
    PadPtr output(gst_element_get_static_pad(stage, "src"));
    if (!downstream || !input || !output) return false;
    gst_pad_unlink(upstream, downstream.get());
    if (gst_pad_link(output.get(), downstream.get()) == GST_PAD_LINK_OK &&
        gst_pad_link(upstream, input.get()) == GST_PAD_LINK_OK)
        return true;
    // Back as it was: the stream goes on without the stage rather than not at all.
    gst_pad_unlink(output.get(), downstream.get());
    gst_pad_link(upstream, downstream.get());
    return false;
}

}  // namespace engine
