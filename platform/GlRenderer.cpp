#include "platform/GlRenderer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>

namespace platform {

namespace {

// Mesa makes a context in well under a second; a driver that hangs must not hold the first video up for long.
constexpr int kProbeMilliseconds = 5000;

} // namespace

std::string GlRendererName() {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The helper asks the same display through the same window system as the program.
    environment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QCoreApplication::applicationDirPath() + "/" + kGlProbeName, {});
    if (!probe.waitForFinished(kProbeMilliseconds)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) return {};
    return probe.readAllStandardOutput().trimmed().toStdString();
}

std::string GlRendererNameHere() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    context.doneCurrent();
    return renderer;
}

} // namespace platform
