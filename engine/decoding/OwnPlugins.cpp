#include "engine/decoding/OwnPlugins.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace engine {

std::string OwnPluginFolder() {
    std::error_code failed;
    const auto binary = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return {};
    for (const auto& folder :
         {binary.parent_path() / BIVORA_INSTALLED_PLUGIN_DIR, binary.parent_path() / "gstreamer-1.0"})
        if (std::filesystem::is_directory(folder, failed)) return folder.lexically_normal().string();
    return {};
}

void AddOwnPluginsToSearchPath() {
    const std::string folder = OwnPluginFolder();
    if (folder.empty()) return;
    // GStreamer reads the versioned variable before the plain one: the user's value, from either, stays after ours.
    const char* user = g_getenv("GST_PLUGIN_PATH_1_0");
    if (!user) user = g_getenv("GST_PLUGIN_PATH");
    const std::string path = user && *user ? folder + G_SEARCHPATH_SEPARATOR_S + user : folder;
    g_setenv("GST_PLUGIN_PATH_1_0", path.c_str(), TRUE);
    // A registry of the player's own: every other GStreamer program rewrites the shared one without our folder,
    // and each start after one of them scanned the plug-in again, 150 ms before the windows came up.
    if (g_getenv("GST_REGISTRY_1_0") || g_getenv("GST_REGISTRY")) return;
    const std::string registry = std::string(g_get_user_cache_dir()) + "/bivoramediaplayer/gstreamer-registry.bin";
    g_setenv("GST_REGISTRY_1_0", registry.c_str(), TRUE);
}

}  // namespace engine
