// Names the GL renderer the display offers, so the video output can tell hardware from software GL.
#pragma once

#include <QProcess>

#include <memory>
#include <optional>
#include <string>

namespace platform {

// The GL_RENDERER string of a context made on the display ("llvmpipe (LLVM 15.0.6, 256 bits)",
// "Mesa Intel(R) UHD Graphics 620"...), or "" when no GL context can be made. Asked of a short-lived
// helper process beside the program, so that the GL driver (45 MB of Mesa's software GL) never loads
// into the player itself. Needs the application.
class GlRendererProbe {
public:
    GlRendererProbe();
    ~GlRendererProbe();
    GlRendererProbe(const GlRendererProbe&) = delete;
    GlRendererProbe& operator=(const GlRendererProbe&) = delete;

    // Starts the helper, if it has not started yet, and returns at once: it takes a few hundred ms.
    void Start();
    // The answer, waiting for the helper (started now if need be) for a few seconds at the most.
    std::string Name();

private:
    std::unique_ptr<QProcess> process_;
    std::optional<std::string> name_;
};

// The same, found in this process by making a context: what the helper process runs.
std::string GlRendererNameHere();

// The helper's file name.
inline constexpr const char* kGlProbeName = "bivora-gl-probe";

}  // namespace platform
