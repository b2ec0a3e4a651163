// Which of the program's windows a dialog belongs to, and what that makes of the dialog.
#pragma once

class QDialog;
class QWidget;

namespace platform {

// The form window the user works in: the active one, else the one last active while a dialog
// took the activation from it; nullptr before any form has been active.
QWidget* DialogOwner();

// Makes the dialog one of the owner's: transient for it, a dialog with a close button only, never
// minimised (a modal box minimised away leaves the program looking frozen), and at least as wide
// as its caption needs in the window manager's title bar. The owner's own colours and font stay
// out of it.
void MakeDialogOf(QDialog& dialog, QWidget* owner);

}  // namespace platform
