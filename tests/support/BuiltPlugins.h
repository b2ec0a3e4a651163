// Our GStreamer plug-ins for test programs, which do not sit beside the player's binary: the build tree's.
#pragma once

#include <glib.h>

namespace test_support {

// Before the engine starts; the engine puts its own folder first when it finds one, as the player does.
inline void UseBuiltPlugins() {
    g_setenv("GST_PLUGIN_PATH_1_0", BIVORA_BUILD_PLUGIN_DIR, TRUE);
}

}  // namespace test_support
