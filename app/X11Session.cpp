#include "app/X11Session.h"

#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void UseX11EvenInWaylandSessions() {
    // Overwritten, not defaulted: a session that exports QT_QPA_PLATFORM=wayland would otherwise
    // open both windows wherever the compositor likes, or abort where Qt's Wayland plug-in is missing.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // GStreamer's GL sink picks Wayland by itself when WAYLAND_DISPLAY is set, and could then not draw
    // into our X windows.
    setenv("GST_GL_WINDOW", "x11", 1);
}

// xcb_connect never returns null: a failed connection is an object in an error state, freed alike.
X11DisplayHold::X11DisplayHold() : connection_(xcb_connect(nullptr, nullptr)) {}

X11DisplayHold::~X11DisplayHold() {
    xcb_disconnect(connection_);
}

bool X11DisplayHold::Answers() const {
    return xcb_connection_has_error(connection_) == 0;
}

namespace {

// Process-wide by nature: Xlib's I/O error handler and atexit take plain functions, no context.
std::atomic<bool>& EndingOnDisplayLoss() {
    static std::atomic<bool> armed{false};
    return armed;
}

// Two threads that both ran exit() would run the exit handlers and static destructors at once, and
// one that ran them while a streaming thread still draws pulls objects from under it. _exit runs
// neither; the one message says why the program ended.
[[noreturn]] void EndAtOnce(const char* why) {
    static std::atomic_flag told = ATOMIC_FLAG_INIT;
    if (!told.test_and_set()) {
        std::fflush(stderr);
        [[maybe_unused]] const auto written = write(STDERR_FILENO, why, std::strlen(why));
    }
    _exit(1);
}

// Xlib calls this on any connection of the process that breaks: Qt's own (opened through Xlib) and
// the video sink's, on the sink's streaming thread. Xlib's default calls exit(1) on that thread.
int OnConnectionBroken(Display*) {
    EndAtOnce("BivoraMediaPlayer: the X server connection was lost\n");
}

// Qt's xcb plug-in reads a broken connection on its own and calls exit(1) on the main thread.
void OnExitDuringTheRun() {
    if (EndingOnDisplayLoss().load()) EndAtOnce("BivoraMediaPlayer: a library ended the program while it ran\n");
}

}  // namespace

DisplayLossExit::DisplayLossExit() {
    // After Qt's connection is open: Qt installs a handler of its own there that ends with exit(1).
    XSetIOErrorHandler(OnConnectionBroken);
    // Registered late, so it runs before the exit handlers and destructors of everything made earlier.
    static const bool registered = std::atexit(OnExitDuringTheRun) == 0;
    (void)registered;
    EndingOnDisplayLoss().store(true);
}

DisplayLossExit::~DisplayLossExit() {
    EndingOnDisplayLoss().store(false);
}
