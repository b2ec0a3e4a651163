// The file-open dialog: any file, the last path offered again, no check that it exists.
#pragma once

#include <QPointer>
#include <string>

#include "platform/Component.h"

class QFileDialog;

namespace platform {

class TOpenDialog : public TComponent {
public:
    using TComponent::TComponent;
    ~TOpenDialog() override;

    // Modal. True when the user chose a file; FileName then holds its full path.
    bool Execute();
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    // Made at the first open and kept: a dialog made afresh for each open read and wrote Qt's settings
    // file, started a folder model and its thread, and made its icons again each time, all for the same
    // dialog. Its owner window may delete it first, at the end of the run.
    QPointer<QFileDialog> dialog_;
};

}  // namespace platform
