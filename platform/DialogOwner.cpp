#include "platform/DialogOwner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMetaObject>

#include <algorithm>

#include "platform/Application.h"

namespace platform {
namespace {

// The window manager's title font is not published; openbox's default is the desktop's sans at
// 8 points, bold. Beside the caption the title bar holds the icon, the close button and padding,
// each about as wide as the bar is high.
int CaptionWidth(const QString& caption) {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    if (title.pointSizeF() < 8) title.setPointSizeF(8);
    int barHeight = 20;
    return QFontMetrics(title).horizontalAdvance(caption) + 4 * barHeight;
}

// Keeps what the window manager may undo: message boxes fix their own size when shown, so they are
// widened again whenever they come out narrower than their caption; and openbox offers every window
// a minimise button whatever the hints say, so a box minimised comes straight back.
class DialogKeeper : public QObject {
public:
    DialogKeeper(QDialog& dialog, int width) : QObject(&dialog), dialog_(dialog), width_(width) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && dialog_.width() < width_) {
            dialog_.setMaximumWidth(std::max(dialog_.maximumWidth(), width_));
            dialog_.setMinimumWidth(width_);
        } else if (event->type() == QEvent::WindowStateChange && (dialog_.windowState() & Qt::WindowMinimized)) {
            QMetaObject::invokeMethod(
                &dialog_, [this] { dialog_.setWindowState(dialog_.windowState() & ~Qt::WindowMinimized); },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QDialog& dialog_;
    int width_;
};

}  // namespace

QWidget* DialogOwner() {
    return TApplication::Current().ActiveFormWindow();
}

void MakeDialogOf(QDialog& dialog, QWidget* owner) {
    if (owner) {
        dialog.setParent(owner, Qt::Dialog);
        dialog.setPalette(QApplication::palette());
        dialog.setFont(QApplication::font());
    }
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    dialog.installEventFilter(new DialogKeeper(dialog, CaptionWidth(dialog.windowTitle())));
}

}  // namespace platform
