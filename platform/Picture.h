// The picture of a picture control: one bitmap or none, its re-entrant lock, and a listener for changes.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/Bitmap.h"

namespace platform {

class TPicture {
public:
    // Whoever reads or replaces the bitmap holds this; the thread holding it may take it again.
    std::recursive_mutex& Lock() { return lock_; }

    // Under the lock. Null while the picture is empty.
    const Bitmap* Current() const { return bitmap_.get(); }
    // Under the lock: takes the bitmap in place of the current one and announces the change. The previous
    // bitmap is handed back for the caller to release (or to reuse its storage).
    std::unique_ptr<Bitmap> Assign(std::unique_ptr<Bitmap> bitmap);

    // Runs on the thread that changed the picture, inside the lock; it must return at once.
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    std::recursive_mutex lock_;
    std::unique_ptr<Bitmap> bitmap_;
    std::function<void()> changed_;
};

}  // namespace platform
