/*
 * Turns a raw frame into a picture's new bitmap, with size and depth read from the connection's
 * media type. Pixel storage goes round: the spare block is offered to the new bitmap, and the
 * replaced bitmap's block becomes the next spare.
 */
#include "video/CopyFrameToPicture.h"

#include <algorithm>

#include "platform/Picture.h"

namespace video {

namespace {

// The image size as the bitmap header gives it: biSizeImage, or rows of padded length when that is 0.
std::size_t ImageSize(const engine::BitmapHeader& header) {
    if (header.sizeImage != 0) return header.sizeImage;
    // A negative height is widened to 64 bits before its sign is changed, as the lowest 32-bit
    // value has no positive counterpart.
    const std::size_t rows = header.height < 0 ? std::size_t(-std::int64_t(header.height)) : std::size_t(header.height);
    return platform::Bitmap::RowLength(header.width, header.bitCount) * rows * header.planes;
}

}  // namespace

bool FrameCopier::Copy(const TypeSource& connectedType, platform::TPicture* picture, const void* buffer, int length) {
    if (!picture || length <= 0) return false;
    const auto type = connectedType();
    if (!type || type->majorType != engine::media_guid::MajorVideo) return false;
    if (type->formatType != engine::media_guid::FormatVideoInfo || type->format.size() != engine::kVideoInfoSize)
        return false;
    const engine::BitmapHeader header = engine::ReadBitmapHeader(type->format);

    // The smaller size wins: a buffer of 1000 bytes with an image size of 900 copies 900.
    const std::size_t copied = std::min(std::size_t(length), ImageSize(header));
    auto bitmap = platform::Bitmap::CreateFrom(header.width, header.height, header.bitCount, header.planes, buffer,
                                               copied, TakeSpareStorage());
    if (!bitmap || !bitmap->Bits()) return false;
    if (auto previous = picture->Assign(std::move(bitmap))) KeepSpareStorage(std::move(*previous).TakeStorage());
    return true;
}

platform::PixelStorage FrameCopier::TakeSpareStorage() {
    // The picture's lock does not cover spare_, which belongs to the copier.
    std::lock_guard hold(spareLock_);
    return std::move(spare_);
}

void FrameCopier::KeepSpareStorage(platform::PixelStorage storage) {
    std::lock_guard hold(spareLock_);
    spare_ = std::move(storage);
}

}  // namespace video
