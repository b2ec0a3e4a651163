// The frame the window manager draws around the program's windows, learnt before any is shown.
#pragma once

#include <QMargins>
#include <optional>

namespace platform {

// Asks the window manager (_NET_REQUEST_FRAME_EXTENTS) what frame it would give a plain top-level
// window, on a probe window of our own that is never shown, and waits briefly for the answer.
// nullopt when none comes: no window manager, one that does not offer the request, not on X11.
std::optional<QMargins> ProbeFrameExtents();

}  // namespace platform
