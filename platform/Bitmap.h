// A device-independent bitmap: 24-bit blue-green-red pixels in rows padded to 4 bytes, bottom-up unless the height is
// negative.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Pixel bytes that a released bitmap can pass on to a new one of the same size.
struct PixelStorage {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

class Bitmap {
public:
    // Row length in bytes for this width and bit count: the smallest multiple of 4 that holds a row.
    static std::size_t RowLength(int width, int bitCount);

    // A bitmap of zeros; nullptr when the format is not 24-bit, one plane, or no storage can be had.
    static std::unique_ptr<Bitmap> Create(int width, int height, int bitCount = 24, int planes = 1);
    // A bitmap whose first length bytes are copied from bytes and whose other bytes are zero. Storage of the
    // same size is reused, and then only the tail beyond the copy needs clearing.
    static std::unique_ptr<Bitmap> CreateFrom(int width, int height, int bitCount, int planes, const void* bytes,
                                              std::size_t length, PixelStorage recycled = {});

    int Width() const { return width_; }
    int Height() const { return height_; }  // negative: the first row in memory is the top one
    int Rows() const { return height_ < 0 ? -height_ : height_; }
    bool TopDown() const { return height_ < 0; }
    std::size_t Stride() const { return stride_; }
    std::size_t SizeImage() const { return storage_.size; }
    const std::uint8_t* Bits() const { return storage_.bytes.get(); }
    std::uint8_t* Bits() { return storage_.bytes.get(); }

    // Gives up the pixel storage for another bitmap; this one is then empty.
    PixelStorage TakeStorage() && { return std::move(storage_); }

private:
    Bitmap(int width, int height, std::size_t stride, PixelStorage storage)
        : width_(width), height_(height), stride_(stride), storage_(std::move(storage)) {}
    static bool Allocate(int width, int height, int bitCount, int planes, PixelStorage& storage);

    int width_;
    int height_;
    std::size_t stride_;
    PixelStorage storage_;
};

}  // namespace platform
