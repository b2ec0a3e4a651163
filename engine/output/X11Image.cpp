#include "engine/output/X11Image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

// The server reports the answer to a checked request, or an error; either way it has handled what came before.
bool Done(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

}  // namespace

std::unique_ptr<X11Image> X11Image::Make(xcb_connection_t* connection, int width, int height) {
    if (!connection || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<X11Image> image(new X11Image(connection, width, height));
    if (image->AttachShared()) return image;
    image->plain_.resize(std::size_t(width) * std::size_t(height) * 4);
    image->pixels_ = image->plain_.data();
    return image;
}

bool X11Image::AttachShared() {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (!extension || !extension->present) return false;
    const int id = shmget(IPC_PRIVATE, std::size_t(width_) * std::size_t(height_) * 4, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* mapped = shmat(id, nullptr, 0);
    const xcb_shm_seg_t segment = xcb_generate_id(connection_);
    // A remote server cannot reach our memory and refuses the segment.
    const bool attached =
        mapped != reinterpret_cast<void*>(-1) && Done(connection_, xcb_shm_attach_checked(connection_, segment, id, 0));
    // Marked for removal at once: it goes when both sides have let it go, even if we end abruptly.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        if (mapped != reinterpret_cast<void*>(-1)) shmdt(mapped);
        return false;
    }
    segment_ = segment;
    shared_ = mapped;
    pixels_ = static_cast<std::uint8_t*>(mapped);
    return true;
}

X11Image::~X11Image() {
    if (!segment_) return;
    xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
    shmdt(shared_);
}

bool X11Image::Put(xcb_window_t window, xcb_gcontext_t gc, std::uint8_t depth) const {
    if (!segment_) return PutInPieces(window, gc, depth);
    const auto w = std::uint16_t(width_), h = std::uint16_t(height_);
    return Done(connection_, xcb_shm_put_image_checked(connection_, window, gc, w, h, 0, 0, w, h, 0, 0, depth,
                                                       XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0));
}

bool X11Image::PutInPieces(xcb_window_t window, xcb_gcontext_t gc, std::uint8_t depth) const {
    // Each request stays within the server's largest, less room for its own header.
    const std::size_t largest = std::size_t(xcb_get_maximum_request_length(connection_)) * 4;
    const std::size_t row = std::size_t(Stride());
    const int rowsPerPiece = int(std::max<std::size_t>(1, (largest - 64) / row));
    // Only the last piece is checked: an error in an earlier one arrives as an event, which the owner drains.
    for (int top = 0; top < height_; top += rowsPerPiece) {
        const int rows = std::min(rowsPerPiece, height_ - top);
        const auto put = top + rows < height_ ? xcb_put_image : xcb_put_image_checked;
        const xcb_void_cookie_t cookie =
            put(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, std::uint16_t(width_), std::uint16_t(rows), 0,
                std::int16_t(top), 0, depth, std::uint32_t(row * std::size_t(rows)), pixels_ + std::size_t(top) * row);
        if (top + rows >= height_) return Done(connection_, cookie);
    }
    return false;
}

}  // namespace engine
