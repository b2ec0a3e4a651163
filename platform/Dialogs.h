// The program's three kinds of modal box, placed on the monitor of the active window.
#pragma once

#include <string>

namespace platform {

// Application title as caption, no icon, one OK button; lines wrapped at half the primary monitor's width.
void ShowInformation(const std::string& message);

// Caption "Confirm", a question mark, "&Yes" (default) and "&No" (Escape). True for Yes.
bool ShowConfirmation(const std::string& message);

// Application title as caption, the error icon, one OK button; a full stop added where due.
void ShowExceptionBox(const std::string& message);

// The start-up failure box, captioned "Application Error".
void ShowApplicationError(const std::string& message);

// A plain box with a caption of the caller's choosing, no icon, one OK button.
void ShowMessageBox(const std::string& caption, const std::string& message);

}  // namespace platform
