// Runs a dialog modally and lets go of what Qt cached for it alone.
#pragma once

class QDialog;

namespace platform {

// QDialog::exec's answer. Each dialog's icons are made afresh, and Qt caches their scaled pixmaps
// under keys of those icons: once the dialog is gone no one can hit them again, yet they stay until
// the cache is full (10 MB), some 20 KB more with each file dialog or question.
int RunModal(QDialog& dialog);

}  // namespace platform
