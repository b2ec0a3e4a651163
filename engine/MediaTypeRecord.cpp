/*
 * Builds and reads the format block of a video media type as plain bytes, in little-endian order
 * whatever the machine's own order. Rgb24VideoType fills a zeroed block and lets WriteBitmapHeader
 * place the bitmap header in it; ReadBitmapHeader takes the same fields back from the same
 * offsets. Neither checks the length, so the block must hold the whole header.
 */
#include "engine/MediaTypeRecord.h"

namespace engine {

namespace {

// Lowest byte first: 0x0102 with width 2 is stored as 02 01.
void PutLittle(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLittle(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    // Widened before the shift, since a byte promoted to int could not be shifted by 32 bits or
    // more.
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t(bytes[at + i]) << (8 * i);
    return value;
}

}  // namespace

bool AdmitsRgb24Video(const MediaTypeRecord& accepted) {
    return accepted.majorType == media_guid::MajorVideo && accepted.subtype == media_guid::SubtypeRgb24 &&
           accepted.formatType == media_guid::FormatVideoInfo;
}

MediaTypeRecord Rgb24VideoType(int width, int height, int stride, std::uint64_t frameDuration100ns) {
    MediaTypeRecord type;
    // Counts the row padding in stride: 5760 bytes by 1080 rows gives 6220800.
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(height);
    type.sampleSize = imageSize;
    type.format.assign(kVideoInfoSize, 0);
    // rcSource and rcTarget stay empty (the whole frame); bit rates are unknown.
    PutLittle(type.format, 40, frameDuration100ns, 8);
    // A negative height marks the rows as running from the top down.
    WriteBitmapHeader(type.format, {width, -height, 1, 24, 0, imageSize});
    return type;
}

void WriteBitmapHeader(std::vector<std::uint8_t>& videoInfo, const BitmapHeader& header) {
    const std::size_t at = kBitmapHeaderOffset;
    PutLittle(videoInfo, at + 0, kBitmapHeaderSize, 4);
    PutLittle(videoInfo, at + 4, static_cast<std::uint32_t>(header.width), 4);
    // A height of -1080 becomes 0xFFFFFBC8 here, and the cast to int32 in ReadBitmapHeader turns
    // it back into -1080.
    PutLittle(videoInfo, at + 8, static_cast<std::uint32_t>(header.height), 4);
    PutLittle(videoInfo, at + 12, header.planes, 2);
    PutLittle(videoInfo, at + 14, header.bitCount, 2);
    PutLittle(videoInfo, at + 16, header.compression, 4);
    PutLittle(videoInfo, at + 20, header.sizeImage, 4);
    // Pixels per metre, colours used and important colours stay 0.
}

BitmapHeader ReadBitmapHeader(const std::vector<std::uint8_t>& videoInfo) {
    const std::size_t at = kBitmapHeaderOffset;
    BitmapHeader header;
    header.width = static_cast<std::int32_t>(GetLittle(videoInfo, at + 4, 4));
    header.height = static_cast<std::int32_t>(GetLittle(videoInfo, at + 8, 4));
    header.planes = static_cast<std::uint16_t>(GetLittle(videoInfo, at + 12, 2));
    header.bitCount = static_cast<std::uint16_t>(GetLittle(videoInfo, at + 14, 2));
    header.compression = static_cast<std::uint32_t>(GetLittle(videoInfo, at + 16, 4));
    header.sizeImage = static_cast<std::uint32_t>(GetLittle(videoInfo, at + 20, 4));
    return header;
}

}  // namespace engine
