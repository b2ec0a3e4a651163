// Our GStreamer plug-ins for test programs, which do not sit beside the player's binary: the build tree's.
#pragma once

#include <glib.h>

namespace test_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Before the engine starts; the engine puts its own folder first when it finds one, as the player does. Each
// build tree keeps a registry of its own, so trees whose plug-ins differ do not rescan one another's. GStreamer's
// scanner process cannot load a plug-in built with the address sanitizer: such a tree scans in its own process.
inline void UseBuiltPlugins() {
    g_setenv("GST_PLUGIN_PATH_1_0", BIVORA_BUILD_PLUGIN_DIR, TRUE);
    g_setenv("GST_REGISTRY_1_0", BIVORA_TEST_REGISTRY, TRUE);
    if (kAddressSanitizer) g_setenv("GST_REGISTRY_FORK", "no", TRUE);
}

}  // namespace test_support
