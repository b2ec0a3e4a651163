#include "engine/graph/ElementTakedown.h"

#include <vector>

#include "engine/BinWalk.h"

namespace engine {

namespace {

// Sinks first, then upstream: a streaming thread held in a sink that still prerolls would keep the
// stream lock that deactivating an upstream pad waits for.
std::vector<ElementPtr> ChildrenSinksFirst(GstBin* bin) {
    return ElementsOf(gst_bin_iterate_sorted(bin));
}

}  // namespace

void TakeEveryElementDown(GstBin* bin) {
    for (auto& child : ChildrenSinksFirst(bin)) {
        gst_element_set_locked_state(child.get(), FALSE);
        if (GST_IS_BIN(child.get()))
            TakeEveryElementDown(GST_BIN(child.get()));
        else
            gst_element_set_state(child.get(), GST_STATE_NULL);
    }
    gst_element_set_state(GST_ELEMENT(bin), GST_STATE_NULL);
}

}  // namespace engine
