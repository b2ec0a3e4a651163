// The file-open dialog: any file, the last path offered again, no check that it exists.
#pragma once

#include <string>

#include "platform/Component.h"

namespace platform {

class TOpenDialog : public TComponent {
public:
    using TComponent::TComponent;

    // Modal. True when the user chose a file; FileName then holds its full path.
    bool Execute();
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

}  // namespace platform
