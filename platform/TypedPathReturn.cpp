#include "platform/TypedPathReturn.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

TypedPathReturn::TypedPathReturn(QFileDialog& dialog) : dialog_(dialog) {
    // On the application: a completer's list, when it is up, takes the keys before its field does.
    qApp->installEventFilter(this);
}

TypedPathReturn::~TypedPathReturn() {
    qApp->removeEventFilter(this);
}

QLineEdit* TypedPathReturn::FieldOf(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return nullptr;
    for (QLineEdit* field : dialog_.findChildren<QLineEdit*>()) {
        if (widget == field) return field;
        const QCompleter* completer = field->completer();
        if (completer && completer->popup() && widget->window() == completer->popup()->window()) return field;
    }
    return nullptr;
}

bool TypedPathReturn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    QLineEdit* field = FieldOf(watched);
    if (!field) return false;
    if (watched == field && !field->hasFocus()) {
        // The key came to this window from the X server, so the window has the keyboard already.
        QApplication::setActiveWindow(&dialog_);
        field->setFocus(Qt::OtherFocusReason);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    const QString typed = field->text();
    // Names and folders stay the dialog's: it resolves the first against its folder and opens the second.
    if (!QDir::isAbsolutePath(typed) || QFileInfo(typed).isDir()) return false;
    path_ = QDir::cleanPath(typed);
    static_cast<QDialog&>(dialog_).done(QDialog::Accepted);  // public on QDialog
    return true;
}

}  // namespace platform
