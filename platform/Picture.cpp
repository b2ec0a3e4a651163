/*
 * Puts in a new bitmap by swapping, so the old one is not freed under the lock.
 */
#include "platform/Picture.h"

namespace platform {

std::unique_ptr<Bitmap> TPicture::Assign(std::unique_ptr<Bitmap> bitmap) {
    std::lock_guard hold(lock_);
    bitmap_.swap(bitmap);
    if (changed_) changed_();
    return bitmap;
}

}  // namespace platform
