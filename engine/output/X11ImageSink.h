// The main window's video sink on X11: packed BGR frames widened and scaled into one shared image, put on screen.
#pragma once

#include <gst/gst.h>

namespace engine {

// The factory name for Filter::Make; registered in this process by RegisterX11ImageSink. The sink takes BGR at any
// size and draws it at the output size (the frame's own until one is set) into the window given through
// GstVideoOverlay. One image serves the screen and redraws: a frame is scaled into it before its time and put on
// screen at its time, and the server has drawn it before the next frame is written.
inline constexpr const char* kX11ImageSinkFactory = "bivorax11sink";

// Registers the sink's factory in this process once; later calls do nothing.
void RegisterX11ImageSink();

// False when the display cannot show the sink's pictures (no display, or its pixels are not BGRx); the sink then
// draws nothing.
bool X11ImageSinkCanDraw(GstElement* sink);

// Row workers for the scaling.
void SetX11ImageSinkThreads(GstElement* sink, unsigned threads);

// The size every later frame is drawn at (0 in either: the frame's own). Once a frame has been shown, the last
// frame that reached the sink is drawn again at once at that size: paused, it is the picture on screen; playing,
// the next frame follows within its time; after the stream's end, it is the stream's last frame even if it came
// too late to be shown. A frame prerolled but not yet shown stays off the screen until its time.
void SetX11ImageSinkOutputSize(GstElement* sink, int width, int height);

}  // namespace engine
