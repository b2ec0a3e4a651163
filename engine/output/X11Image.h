// One 32-bit image the X server reads from: shared memory where the server allows it, else plain memory sent over.
#pragma once

#include <xcb/xcb.h>
#include <xcb/shm.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class X11Image {
public:
    // width x height pixels of 4 bytes for this connection; nullptr if not even plain memory can be had.
    static std::unique_ptr<X11Image> Make(xcb_connection_t* connection, int width, int height);
    ~X11Image();
    X11Image(const X11Image&) = delete;
    X11Image& operator=(const X11Image&) = delete;

    std::uint8_t* Pixels() { return pixels_; }
    std::ptrdiff_t Stride() const { return std::ptrdiff_t(width_) * 4; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Shared() const { return segment_ != 0; }

    // Draws the whole image at the window's top left, in a drawable of this depth; true once the server has
    // done it (so the pixels may be written again) and reported no error.
    bool Put(xcb_window_t window, xcb_gcontext_t gc, std::uint8_t depth) const;

private:
    X11Image(xcb_connection_t* connection, int width, int height)
        : connection_(connection), width_(width), height_(height) {}
    bool AttachShared();
    bool PutInPieces(xcb_window_t window, xcb_gcontext_t gc, std::uint8_t depth) const;

    xcb_connection_t* connection_;
    int width_;
    int height_;
    std::uint8_t* pixels_ = nullptr;
    xcb_shm_seg_t segment_ = 0;        // the server's name for the shared memory, once attached
    void* shared_ = nullptr;           // our mapping of it
    std::vector<std::uint8_t> plain_;  // where the server cannot share memory (a remote display)
};

}  // namespace engine
