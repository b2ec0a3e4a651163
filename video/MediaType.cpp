/*
 * Converts a media type between its in-memory form and the bytes a layout stores. Reading and
 * writing share one table of offsets and a matching pair of little-endian helpers, so a field that
 * is added or changes its width has to be handled in both directions. The reader checks lengths
 * before it touches a field, since the helpers index without checks of their own.
 */
#include "video/MediaType.h"

#include <string>

#include "platform/Exception.h"

namespace video {

namespace {

// Offsets of the record's fields; integers little-endian, GUIDs in the Windows layout.
constexpr std::size_t kMajorType = 0;
constexpr std::size_t kSubtype = 16;
constexpr std::size_t kFixedSizeSamples = 32;
constexpr std::size_t kTemporalCompression = 36;
constexpr std::size_t kSampleSize = 40;
constexpr std::size_t kFormatType = 44;
constexpr std::size_t kUnknown = 60;
constexpr std::size_t kFormatSize = 64;
constexpr std::size_t kFormatReference = 68;

// Assembles the lowest byte first, so the bytes 34 12 read as 0x1234. The caller guarantees that
// at + width stays within bytes and that width is at most 4, the size of the result.
std::uint32_t Get(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The first three parts are integers and go through Get; the last eight bytes are copied in order,
// with no swapping.
engine::Guid GetGuid(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    engine::Guid guid;
    guid.data1 = Get(bytes, at, 4);
    guid.data2 = static_cast<std::uint16_t>(Get(bytes, at + 4, 2));
    guid.data3 = static_cast<std::uint16_t>(Get(bytes, at + 6, 2));
    for (std::size_t i = 0; i < 8; ++i) guid.data4[i] = bytes[at + 8 + i];
    return guid;
}

void PutGuid(std::vector<std::uint8_t>& bytes, std::size_t at, const engine::Guid& guid) {
    Put(bytes, at, guid.data1, 4);
    Put(bytes, at + 4, guid.data2, 2);
    Put(bytes, at + 6, guid.data3, 2);
    for (std::size_t i = 0; i < 8; ++i) bytes[at + 8 + i] = guid.data4[i];
}

}  // namespace

engine::MediaTypeRecord ReadMediaTypeData(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kMediaTypeRecordSize)
        throw platform::ELayoutError("MediaType.data holds " + std::to_string(bytes.size()) +
                                     " bytes, fewer than the 72 of a media type");
    engine::MediaTypeRecord type;
    type.majorType = GetGuid(bytes, kMajorType);
    type.subtype = GetGuid(bytes, kSubtype);
    // Any non-zero value counts as true, while WriteMediaTypeData writes all ones, so a record
    // that held 1 is written back with different bytes.
    type.fixedSizeSamples = Get(bytes, kFixedSizeSamples, 4) != 0;
    type.temporalCompression = Get(bytes, kTemporalCompression, 4) != 0;
    type.sampleSize = Get(bytes, kSampleSize, 4);
    type.formatType = GetGuid(bytes, kFormatType);
    // The references (pUnk, pbFormat) meant something only in the process that wrote them.
    const std::size_t formatSize = Get(bytes, kFormatSize, 4);
    if (formatSize != 0) {
        // The size check at the top keeps this subtraction from wrapping. With 80 bytes in all, a
        // format size of 8 passes and 9 throws; surplus bytes after the block are ignored.
        if (bytes.size() - kMediaTypeRecordSize < formatSize)
            throw platform::ELayoutError("MediaType.data announces a format block of " + std::to_string(formatSize) +
                                         " bytes but holds " + std::to_string(bytes.size() - kMediaTypeRecordSize));
        type.format.assign(bytes.begin() + kMediaTypeRecordSize,
                           bytes.begin() + std::ptrdiff_t(kMediaTypeRecordSize + formatSize));
    }
    return type;
}

std::vector<std::uint8_t> WriteMediaTypeData(const engine::MediaTypeRecord& type) {
    std::vector<std::uint8_t> bytes(kMediaTypeRecordSize, 0);
    PutGuid(bytes, kMajorType, type.majorType);
    PutGuid(bytes, kSubtype, type.subtype);
    Put(bytes, kFixedSizeSamples, type.fixedSizeSamples ? 0xFFFFFFFFu : 0u, 4);
    Put(bytes, kTemporalCompression, type.temporalCompression ? 0xFFFFFFFFu : 0u, 4);
    Put(bytes, kSampleSize, type.sampleSize, 4);
    PutGuid(bytes, kFormatType, type.formatType);
    // This reference and the one after the format size are written as zero, so no process-local
    // address reaches the layout.
    Put(bytes, kUnknown, 0, 4);
    Put(bytes, kFormatSize, static_cast<std::uint32_t>(type.format.size()), 4);
    Put(bytes, kFormatReference, 0, 4);
    bytes.insert(bytes.end(), type.format.begin(), type.format.end());
    return bytes;
}

platform::LayoutProperty MediaTypeDataProperty(const engine::MediaTypeRecord& type) {
    return {"MediaType.data", platform::LayoutValue::Binary(WriteMediaTypeData(type)), 0};
}

}  // namespace video
