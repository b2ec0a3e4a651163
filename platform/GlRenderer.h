// Names the GL renderer the display offers, so the video output can tell hardware from software GL.
#pragma once

#include <string>

namespace platform {

// The GL_RENDERER string of a context made on the display ("llvmpipe (LLVM 15.0.6, 256 bits)",
// "Mesa Intel(R) UHD Graphics 620"...), or "" when no GL context can be made. Needs the application.
std::string GlRendererName();

} // namespace platform
