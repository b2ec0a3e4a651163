// The elements a bin's iterator yields, each held, the iterator freed: one walk for every place that looks inside a
// bin.
#pragma once

#include <vector>

#include "engine/GstPtr.h"

namespace engine {

// Takes the iterator (gst_bin_iterate_elements, _recurse, _sorted, ...). A bin that changes during the walk
// restarts it, so the list is always one whole walk.
inline std::vector<ElementPtr> ElementsOf(GstIterator* walk) {
    std::vector<ElementPtr> found;
    GValue item = G_VALUE_INIT;
    for (bool more = true; more;) {
        switch (gst_iterator_next(walk, &item)) {
            case GST_ITERATOR_OK:
                found.push_back(ShareObject(GST_ELEMENT(g_value_get_object(&item))));
                g_value_reset(&item);
                break;
            case GST_ITERATOR_RESYNC:
                found.clear();
                gst_iterator_resync(walk);
                break;
            default:
                more = false;
                break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(walk);
    return found;
}

}  // namespace engine
