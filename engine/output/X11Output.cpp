/*
 * Holds one X connection, at most one target window with its graphics context, and one image
 * reused while its size stays the same. The order of use is Open, SetWindow, ImageOfSize, writing
 * the pixels, then Show, which returns false while the window or the image is missing. The root
 * visual and each window's visual go through the same BGRx test. Nothing here locks, so callers on
 * several threads must serialise their calls, as the sink does with its own mutex.
 */
#include "engine/output/X11Output.h"

#include <cstdlib>

namespace engine {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// 24 bits of colour stored as 4 bytes, blue first: the bytes the scaler writes.
bool IsBgrx(const xcb_setup_t* setup, std::uint8_t depth, const xcb_visualtype_t& visual) {
    // These masks put blue in the lowest byte of the pixel value, and the least-significant-first
    // order then stores 0x00RRGGBB as BB GG RR 00.
    if (depth != 24 || visual._class != XCB_VISUAL_CLASS_TRUE_COLOR || visual.red_mask != 0xff0000 ||
        visual.green_mask != 0xff00 || visual.blue_mask != 0xff || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // Depth counts only the colour bits; the pixmap format list tells whether a pixel of that
    // depth takes 32 bits in an image.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth) return formats.data->bits_per_pixel == 32;
    return false;
}

// The visual of this id on any screen, with the depth it belongs to.
bool FindVisual(const xcb_setup_t* setup, xcb_visualid_t id, std::uint8_t* depth, xcb_visualtype_t* found) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id) {
                    *depth = depths.data->depth;
                    *found = *visuals.data;
                    return true;
                }
    return false;
}

}  // namespace

std::unique_ptr<X11Output> X11Output::Open() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and that object still has to be disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // From here output owns the connection, so the nullptr return below closes it through the
    // destructor.
    std::unique_ptr<X11Output> output(new X11Output(connection, setup));
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    std::uint8_t depth = 0;
    xcb_visualtype_t visual{};
    if (!screens.rem || !FindVisual(setup, screens.data->root_visual, &depth, &visual) || !IsBgrx(setup, depth, visual))
        return nullptr;
    return output;
}

X11Output::~X11Output() {
    // A shared image detaches its segment over this connection, so it must go first; left to
    // member destruction, it would go after xcb_disconnect.
    image_.reset();
    if (gc_) xcb_free_gc(connection_, gc_);
    xcb_disconnect(connection_);
}

bool X11Output::WindowTakesBgrx(xcb_window_t window) const {
    auto attributes =
        Own(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    std::uint8_t depth = 0;
    xcb_visualtype_t visual{};
    // A window that no longer exists gives a null reply and so counts as not BGRx.
    return attributes && FindVisual(setup_, attributes->visual, &depth, &visual) && IsBgrx(setup_, depth, visual);
}

bool X11Output::SetWindow(xcb_window_t window) {
    // The old target is dropped before the new window is tested, so a refusal or a handle of 0
    // leaves no window, not the former one.
    if (gc_) xcb_free_gc(connection_, gc_);
    gc_ = 0;
    window_ = 0;
    if (!window || !WindowTakesBgrx(window)) return false;
    gc_ = xcb_generate_id(connection_);
    // Putting an image makes no exposure events; copies would, and none are wanted.
    const std::uint32_t noExposures = 0;
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_create_gc_checked(connection_, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures));
    if (error) {
        std::free(error);
        gc_ = 0;
        return false;
    }
    window_ = window;
    return true;
}

X11Image* X11Output::ImageOfSize(int width, int height) {
    // The image stays owned here, so a pointer from an earlier call dangles once another size is
    // asked for. After a failed Make image_ is null, and the next call tries again.
    if (!image_ || image_->Width() != width || image_->Height() != height) {
        image_.reset();  // the old one's memory goes before the new one's comes
        image_ = X11Image::Make(connection_, width, height);
    }
    return image_.get();
}

bool X11Output::Show() {
    if (!window_ || !image_ || xcb_connection_has_error(connection_)) return false;
    const bool shown = image_->Put(window_, gc_, depth_);
    DropEvents();
    return shown;
}

void X11Output::DropEvents() {
    // Nothing is asked for on this connection but the errors of requests nobody checked (a window gone, say).
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

}  // namespace engine
