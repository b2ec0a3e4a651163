// Where GStreamer finds our own plug-ins: installed, in the program's library folder; in the build tree, in the
// folder beside the binary.
#pragma once

#include <string>

namespace engine {

// The folder, or empty when neither exists.
std::string OwnPluginFolder();

// Before GStreamer starts: its search path gets our folder first, the user's own path after it, and unless the
// user names a registry, GStreamer keeps the player's in a cache file of its own.
void AddOwnPluginsToSearchPath();

}  // namespace engine
