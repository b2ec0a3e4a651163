#include "platform/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/Application.h"
#include "platform/DialogOwner.h"
#include "platform/ModalRun.h"
#include "platform/TypedPathReturn.h"

namespace platform {

TOpenDialog::~TOpenDialog() {
    delete dialog_.data();
}

bool TOpenDialog::Execute() {
    if (!dialog_) {
        // Qt's own dialog, so it behaves the same on every desktop and can be driven by keyboard.
        dialog_ = new QFileDialog(nullptr);
        dialog_->setOption(QFileDialog::DontUseNativeDialog);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        dialog_->setFileMode(QFileDialog::AnyFile);
    }
    QFileDialog& dialog = *dialog_;
    MakeDialogOf(dialog, DialogOwner());
    if (!fileName_.empty()) {
        QFileInfo last(QString::fromStdString(fileName_));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    TApplication::Current().Trace("dialog open-file");
    const TypedPathReturn typed(dialog);
    if (RunModal(dialog) != QDialog::Accepted) return false;
    if (!typed.Path().isEmpty()) {
        fileName_ = typed.Path().toStdString();
        return true;
    }
    if (dialog.selectedFiles().isEmpty()) return false;
    fileName_ = dialog.selectedFiles().first().toStdString();
    return true;
}

}  // namespace platform
