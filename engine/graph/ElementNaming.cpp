/*
 * Counts up until a name is free: with "Queue" and "Queue 2" taken, the answer is "Queue 3".
 */
#include "engine/graph/ElementNaming.h"

#include "engine/GstPtr.h"

namespace engine {

std::string UniqueChildName(GstBin* bin, std::string_view wanted) {
    std::string name(wanted);
    for (int number = 2;; ++number) {
        // This lookup also searches child bins.
        ElementPtr existing(gst_bin_get_by_name(bin, name.c_str()));
        if (!existing) return name;
        name = std::string(wanted) + " " + std::to_string(number);
    }
}

}  // namespace engine
