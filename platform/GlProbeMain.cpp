// The GL probe: prints the display's GL renderer string on one line, so the player learns it without loading GL.
#include <QGuiApplication>

#include <cstdio>

#include "platform/GlRenderer.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const std::string renderer = platform::GlRendererNameHere();
    if (renderer.empty()) return 1;
    std::printf("%s\n", renderer.c_str());
    return 0;
}
