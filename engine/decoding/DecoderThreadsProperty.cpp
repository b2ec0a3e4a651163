/*
 * Builds the integer property that decoder classes share, its help text fitted to each library.
 */
#include "engine/decoding/DecoderThreadsProperty.h"

#include <string>

namespace engine {

void InstallMaxThreadsProperty(GObjectClass* type, const char* zeroMeans, int most) {
    const std::string blurb = std::string("Decoding threads (0: ") + zeroMeans + ")";
    // Interned because G_PARAM_STATIC_STRINGS keeps the pointer, while blurb ends with this call.
    g_object_class_install_property(
        type, kMaxThreadsProperty,
        g_param_spec_int("max-threads", "Maximum threads", g_intern_string(blurb.c_str()), 0, most, 0,
                         static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

}  // namespace engine
