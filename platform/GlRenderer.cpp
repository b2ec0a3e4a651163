#include "platform/GlRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace platform {

namespace {

// Mesa makes a context in well under a second; a driver that hangs must not hold the first video up for long.
constexpr int kProbeMilliseconds = 5000;

// Installed, the helper lives under libexec; in the build tree, beside the binary.
QString ProbePath() {
    const QDir binary(QCoreApplication::applicationDirPath());
    const QString installed = binary.filePath(QStringLiteral(BIVORA_INSTALLED_PROBE_DIR "/") + kGlProbeName);
    return QFileInfo(installed).isExecutable() ? installed : binary.filePath(kGlProbeName);
}

}  // namespace

GlRendererProbe::GlRendererProbe() = default;

GlRendererProbe::~GlRendererProbe() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished();
    }
}

void GlRendererProbe::Start() {
    if (process_ || name_) return;
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The helper asks the same display through the same window system as the program.
    environment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It runs while the windows come up and shares their cores: it yields to them.
    process_->setChildProcessModifier([] { (void)nice(10); });
    process_->start(ProbePath(), {});
}

std::string GlRendererProbe::Name() {
    if (name_) return *name_;
    Start();
    name_.emplace();
    if (!process_->waitForFinished(kProbeMilliseconds)) {
        process_->kill();
        process_->waitForFinished();
    } else if (process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0) {
        name_ = process_->readAllStandardOutput().trimmed().toStdString();
    }
    process_.reset();
    return *name_;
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

}  // namespace platform
