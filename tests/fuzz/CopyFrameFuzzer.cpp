// Any connection format and any frame bytes given to the frame copy: it copies or refuses, never
// reads or writes out of bounds, and a picture it fills holds the frame's bytes then zeros.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/MediaTypeRecord.h"
#include "platform/Picture.h"
#include "video/CopyFrameToPicture.h"

namespace {

// Input: one control byte, the format block (its size chosen by the control byte), then the frame.
struct Case {
    engine::MediaTypeRecord type;
    std::vector<std::uint8_t> frame;
    int length = 0;
};

std::optional<Case> Split(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return std::nullopt;
    const std::uint8_t control = data[0];
    ++data;
    --size;
    Case result;
    std::size_t formatSize = (control & 3) == 3 ? std::min<std::size_t>(size, control >> 2) : engine::kVideoInfoSize;
    if (size < formatSize) return std::nullopt;
    result.type.format.assign(data, data + formatSize);
    if (control & 4) result.type.majorType.data1 ^= 1;   // not video
    if (control & 8) result.type.formatType.data1 ^= 1;  // not VideoInfo
    result.frame.assign(data + formatSize, data + size);
    result.length = static_cast<int>(result.frame.size());
    if (control & 16) result.length = -result.length;
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = Split(data, size);
    if (!input) return 0;
    platform::TPicture picture;
    video::FrameCopier copier;
    auto type = [&]() -> std::optional<engine::MediaTypeRecord> { return input->type; };
    const void* bytes = input->frame.empty() ? nullptr : input->frame.data();
    std::lock_guard hold(picture.Lock());
    if (!copier.Copy(type, &picture, bytes, input->length)) return 0;
    const platform::Bitmap* bitmap = picture.Current();
    if (!bitmap || !bitmap->Bits()) __builtin_trap();
    // The copy is the frame's image size as its header gives it, at most what was lent and what fits.
    const engine::BitmapHeader header = engine::ReadBitmapHeader(input->type.format);
    const std::size_t rows = header.height < 0 ? std::size_t(-std::int64_t(header.height)) : std::size_t(header.height);
    const std::size_t imageSize =
        header.sizeImage ? header.sizeImage : platform::Bitmap::RowLength(header.width, header.bitCount) * rows;
    const std::size_t copied = std::min({input->frame.size(), imageSize, bitmap->SizeImage()});
    if (copied && std::memcmp(bitmap->Bits(), input->frame.data(), copied) != 0) __builtin_trap();
    // Compared a block at a time: a header may ask for hundreds of megabytes, and a loop over
    // single bytes under the sanitizers makes such an input take seconds.
    static const std::vector<std::uint8_t> zeros(1 << 16, 0);
    for (std::size_t at = copied; at < bitmap->SizeImage(); at += zeros.size()) {
        const std::size_t block = std::min(zeros.size(), bitmap->SizeImage() - at);
        if (std::memcmp(bitmap->Bits() + at, zeros.data(), block) != 0) __builtin_trap();
    }
    return 0;
}
