// What assistive technology (AT-SPI) is told about the forms: each one's window is a frame.
#pragma once

namespace platform {

// Qt describes a plain top-level QWidget as a client area ("filler" over AT-SPI); a form is a window
// with a title bar of its own, so a screen reader should meet it as a frame. Call once, after the
// application object is made.
void InstallAccessibleRoles();

}  // namespace platform
