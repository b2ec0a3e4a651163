/*
 * Makes bitmaps of 24-bit, single-plane pixels, giving null for a header it refuses or pixel
 * memory it cannot get. Allocate checks the header and readies the storage, CreateFrom then fills
 * it and moves it into the new bitmap; Create is the same with no bytes, so all zero.
 */
#include "platform/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <climits>
#include <new>

namespace platform {

namespace {
// Far beyond any frame (8K is 100 MB); a header claiming more is taken as broken.
constexpr std::size_t kLargestImage = std::size_t(1) << 30;
}  // namespace

std::size_t Bitmap::RowLength(int width, int bitCount) {
    // Rounds up to whole 4-byte units: 3 pixels of 24 bits are 72 bits, so 12 bytes rather than 9.
    return ((std::size_t(bitCount) * std::size_t(width) + 31) / 32) * 4;
}

bool Bitmap::Allocate(int width, int height, int bitCount, int planes, PixelStorage& storage) {
    if (width <= 0 || height == 0 || height == INT32_MIN || bitCount != 24 || planes != 1) return false;
    const std::size_t rows = std::size_t(height < 0 ? -std::int64_t(height) : height);
    const std::size_t stride = RowLength(width, bitCount);
    // Dividing keeps the check from overflowing; the width is positive here, so stride is not
    // zero.
    if (rows > kLargestImage / stride) return false;
    const std::size_t size = stride * rows;
    // A block of the exact size is kept, old pixels included; CreateFrom overwrites every byte.
    if (storage.bytes && storage.size == size) return true;
    storage.bytes.reset(new (std::nothrow) std::uint8_t[size]);
    storage.size = storage.bytes ? size : 0;
    return storage.bytes != nullptr;
}

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height, int bitCount, int planes) {
    return CreateFrom(width, height, bitCount, planes, nullptr, 0);
}

std::unique_ptr<Bitmap> Bitmap::CreateFrom(int width, int height, int bitCount, int planes, const void* bytes,
                                           std::size_t length, PixelStorage recycled) {
    if (!Allocate(width, height, bitCount, planes, recycled)) return nullptr;
    // Input beyond the storage is dropped, and a shortfall is zeroed below.
    const std::size_t copied = bytes ? std::min(length, recycled.size) : 0;
    if (copied) std::memcpy(recycled.bytes.get(), bytes, copied);
    std::memset(recycled.bytes.get() + copied, 0, recycled.size - copied);
    const std::size_t stride = RowLength(width, bitCount);
    return std::unique_ptr<Bitmap>(new Bitmap(width, height, stride, std::move(recycled)));
}

}  // namespace platform
