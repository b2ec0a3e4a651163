// The media type of a frame-grabbing filter's input: major type, subtype, format type and format block.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// A GUID with its fields as the Windows layout names them.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    bool operator==(const Guid&) const = default;
};

namespace media_guid {
inline constexpr Guid MajorVideo{0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr Guid SubtypeRgb24{0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid FormatVideoInfo{0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
}  // namespace media_guid

// A VideoInfo format block: source and target rectangles, rates, frame time, then the bitmap header.
inline constexpr std::size_t kVideoInfoSize = 88;
inline constexpr std::size_t kBitmapHeaderOffset = 48;
inline constexpr std::size_t kBitmapHeaderSize = 40;

struct MediaTypeRecord {
    Guid majorType = media_guid::MajorVideo;
    Guid subtype = media_guid::SubtypeRgb24;
    bool fixedSizeSamples = true;
    bool temporalCompression = false;
    std::uint32_t sampleSize = 1;
    Guid formatType = media_guid::FormatVideoInfo;
    std::vector<std::uint8_t> format;  // cbFormat bytes

    bool operator==(const MediaTypeRecord&) const = default;
};

// The bitmap header of a frame, as a VideoInfo block carries it at byte 48.
struct BitmapHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
};

// True when the record admits packed 24-bit RGB video with a VideoInfo format.
bool AdmitsRgb24Video(const MediaTypeRecord& accepted);

// The media type of a connection carrying packed BGR frames of this size, rows top-down, rows of stride bytes.
MediaTypeRecord Rgb24VideoType(int width, int height, int stride, std::uint64_t frameDuration100ns);

// Writes and reads the header inside an 88-byte VideoInfo block.
void WriteBitmapHeader(std::vector<std::uint8_t>& videoInfo, const BitmapHeader& header);
BitmapHeader ReadBitmapHeader(const std::vector<std::uint8_t>& videoInfo);

}  // namespace engine
