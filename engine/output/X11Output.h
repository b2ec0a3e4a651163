// The main window's picture on X11: a connection of its own that puts 32-bit BGRx images into the surface's window.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

#include "engine/output/X11Image.h"

namespace engine {

class X11Output {
public:
    // nullptr when there is no display, or its screen's own pictures are not 24-bit colour in 32-bit BGRx pixels
    // (the format of nearly every server today, Xvfb's included): such a display needs a conversion of its own.
    static std::unique_ptr<X11Output> Open();
    ~X11Output();
    X11Output(const X11Output&) = delete;
    X11Output& operator=(const X11Output&) = delete;

    // Where pictures go from now on; false (and nothing drawn) for a window whose pixels are not BGRx.
    bool SetWindow(xcb_window_t window);
    bool HasWindow() const { return window_ != 0; }

    // The one image, remade when the size changes; nullptr if it cannot be made.
    X11Image* ImageOfSize(int width, int height);
    // Puts the image into the window; true once the server has drawn it.
    bool Show();

private:
    X11Output(xcb_connection_t* connection, const xcb_setup_t* setup) : connection_(connection), setup_(setup) {}
    bool WindowTakesBgrx(xcb_window_t window) const;
    void DropEvents();

    xcb_connection_t* connection_;
    const xcb_setup_t* setup_;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::uint8_t depth_ = 24;
    std::unique_ptr<X11Image> image_;
};

}  // namespace engine
