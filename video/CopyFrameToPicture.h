// The frame copy of the frame tap: one frame, laid out as its connection's media type says, becomes a picture's new
// bitmap.
#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "engine/MediaTypeRecord.h"
#include "platform/Bitmap.h"

namespace platform {
class TPicture;
}

namespace video {

class FrameCopier {
public:
    // Asked once per frame, and only for a frame that can be copied at all.
    using TypeSource = std::function<std::optional<engine::MediaTypeRecord>()>;

    // The caller holds the picture's lock. False when the picture was left as it was.
    bool Copy(const TypeSource& connectedType, platform::TPicture* picture, const void* buffer, int length);

private:
    platform::PixelStorage TakeSpareStorage();
    void KeepSpareStorage(platform::PixelStorage storage);

    // The storage of the bitmap released last: a frame of the same size reuses it, which nothing can tell
    // from a fresh one, and spares the page faults of a new block of megabytes per frame.
    std::mutex spareLock_;
    platform::PixelStorage spare_;
};

}  // namespace video
