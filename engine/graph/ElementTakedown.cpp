#include "engine/graph/ElementTakedown.h"

#include <vector>

#include "engine/GstPtr.h"

namespace engine {

namespace {

// Sinks first, then upstream: a streaming thread held in a sink that still prerolls would keep the
// stream lock that deactivating an upstream pad waits for.
std::vector<ElementPtr> ChildrenSinksFirst(GstBin* bin) {
    std::vector<ElementPtr> children;
    GstIterator* sorted = gst_bin_iterate_sorted(bin);
    GValue item = G_VALUE_INIT;
    for (bool more = true; more;) {
        switch (gst_iterator_next(sorted, &item)) {
            case GST_ITERATOR_OK:
                children.push_back(ShareObject(GST_ELEMENT(g_value_get_object(&item))));
                g_value_reset(&item);
                break;
            case GST_ITERATOR_RESYNC:
                children.clear();
                gst_iterator_resync(sorted);
                break;
            default:
                more = false;
                break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(sorted);
    return children;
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
