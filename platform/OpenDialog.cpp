/*
 * Asks for one file in a modal Qt dialog and keeps its path in fileName_, from which the next run
 * starts. A cancelled dialog leaves that path as it was.
 */
#include "platform/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/Application.h"
#include "platform/DialogOwner.h"
#include "platform/TypedPathReturn.h"

namespace platform {

bool TOpenDialog::Execute() {
    // Qt's own dialog, so it behaves the same on every desktop and can be driven by keyboard.
    QFileDialog dialog(nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    MakeDialogOf(dialog, DialogOwner());
    if (!fileName_.empty()) {
        QFileInfo last(QString::fromStdString(fileName_));
        // Directory first, then the bare name, which is selected within it.
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    TApplication::Current().Trace("dialog open-file");
    const TypedPathReturn typed(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    // A path from typed wins over Qt's own selection, which is asked only when it is empty.
    if (!typed.Path().isEmpty()) {
        fileName_ = typed.Path().toStdString();
        return true;
    }
    if (dialog.selectedFiles().isEmpty()) return false;
    fileName_ = dialog.selectedFiles().first().toStdString();
    return true;
}

}  // namespace platform
