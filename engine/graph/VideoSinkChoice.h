// Which video sink the renderer uses: decided once from what the display's GL offers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class VideoSinkKind {
    Gl,   // glimagesink: GL on real hardware scales for free and has a colour balance
    X11,  // our libyuv scaler ! ximagesink: the CPU scales at window size
};

// glRenderer is the GL renderer string of the display ("" when no GL context could be made);
// forced is the test seam's value ("gl" or "x11"), or null. Software GL (Mesa's llvmpipe,
// softpipe, swrast) costs more than scaling on the CPU, so it counts as no GL.
VideoSinkKind ChooseVideoSink(std::string_view glRenderer, const char* forced);

// False when the seam's forced value decides alone, so the GL renderer need not be asked.
bool VideoSinkChoiceAsksGl(std::string_view forced);

// The same, and X11 when glimagesink is missing. glRenderer is asked only when forced leaves the choice
// open (it may start a process).
VideoSinkKind ChooseVideoSinkForDisplay(std::string_view forced, const std::function<std::string()>& glRenderer);

}  // namespace engine
