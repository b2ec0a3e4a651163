/*
 * Polls every ten milliseconds for an active modal dialog, records its text, or a placeholder if
 * it is no message box, and dismisses it so that the blocked caller can continue.
 */
#include "ModalBoxCloser.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace playback_test {

ModalBoxCloser::ModalBoxCloser() {
    // The timer runs inside the box's own nested loop.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            texts_.push_back(box->text().toStdString());
        else
            texts_.push_back("(dialog)");
        // Ends the dialog's nested loop with result 0.
        dialog->done(0);
    });
    timer_.start(10);
}

}  // namespace playback_test
