/*
 * Finds forced tracks by walking the nested elements at the start of a Matroska file: header,
 * segment, track list, track entries. ReadElement reads an id and a size with ReadNumber and moves
 * the position past the content; to go inside an element, a caller starts again at its content.
 * Sizes are cut to the bytes at hand, so a truncated head ends the walk early instead of reading
 * past it. A separate function gets the track number from a stream id, to match against the list.
 */
#include "engine/decoding/MatroskaForcedTracks.h"

#include "engine/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace engine {

namespace {

constexpr std::uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackNumber = 0xD7;
constexpr std::uint32_t kFlagForced = 0x55AA;
constexpr std::size_t kHeadBytes = 1 << 20;

struct Element {
    std::uint32_t id;
    std::size_t start;  // of its content
    std::size_t end;    // of its content, cut to what is there
    bool unknownSize = false;
};

// Reads one variable-length number at pos; the marker bit stays in an id and is dropped from a size.
std::optional<std::uint64_t> ReadNumber(std::span<const std::uint8_t> data, std::size_t& pos, bool isId,
                                        bool* allOnes = nullptr) {
    // A zero first byte has no marker bit within eight places; the loop below relies on finding
    // one.
    if (pos >= data.size() || data[pos] == 0) return std::nullopt;
    std::size_t length = 1;
    while (!(data[pos] & (0x80 >> (length - 1)))) ++length;
    if (length > (isId ? 4u : 8u) || data.size() - pos < length) return std::nullopt;
    // The zeros before the marker give the length. The size bytes 40 02 have one, so two bytes:
    // 0x40 & 0x3F = 0, then 0 << 8 | 2 = 2. An id beginning 1A has three, so four bytes, all kept.
    std::uint64_t value = isId ? data[pos] : data[pos] & (0xFF >> length);
    // A size with all its value bits set means "unknown"; for the single byte FF that is 0x7F ==
    // 0xFF >> 1.
    bool ones = value == (0xFFu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 8) | data[pos + i];
        ones = ones && data[pos + i] == 0xFF;
    }
    if (allOnes) *allOnes = ones;
    pos += length;
    return value;
}

std::optional<Element> ReadElement(std::span<const std::uint8_t> data, std::size_t& pos, std::size_t end) {
    auto id = ReadNumber(data.first(end), pos, true);
    bool unknown = false;
    auto size = id ? ReadNumber(data.first(end), pos, false, &unknown) : std::nullopt;
    if (!size) return std::nullopt;
    const std::size_t room = end - pos;
    // Compared as 64 bits before the cast, so a huge stated size cannot wrap around.
    const std::size_t length = unknown || *size > room ? room : static_cast<std::size_t>(*size);
    Element element{static_cast<std::uint32_t>(*id), pos, pos + length, unknown};
    pos = element.end;
    return element;
}

std::uint64_t ReadUnsigned(std::span<const std::uint8_t> data, const Element& element) {
    std::uint64_t value = 0;
    // Big-endian, at most eight bytes; an empty element gives 0.
    for (std::size_t i = element.start; i < element.end && i < element.start + 8; ++i) value = (value << 8) | data[i];
    return value;
}

void CollectForced(std::span<const std::uint8_t> data, const Element& tracks, std::vector<std::uint64_t>& forced) {
    std::size_t pos = tracks.start;
    while (auto entry = ReadElement(data, pos, tracks.end)) {
        if (entry->id != kTrackEntry) continue;
        std::uint64_t number = 0, isForced = 0;
        std::size_t field = entry->start;
        while (auto child = ReadElement(data, field, entry->end)) {
            if (child->id == kTrackNumber) number = ReadUnsigned(data, *child);
            if (child->id == kFlagForced) isForced = ReadUnsigned(data, *child);
        }
        // Checked after the whole entry is read, since the two fields may come in either order.
        if (number && isForced) forced.push_back(number);
    }
}

}  // namespace

std::vector<std::uint64_t> ForcedMatroskaTracks(std::span<const std::uint8_t> head) {
    std::vector<std::uint64_t> forced;
    std::size_t pos = 0;
    auto header = ReadElement(head, pos, head.size());
    if (!header || header->id != kEbmlHeader) return forced;
    auto segment = ReadElement(head, pos, head.size());
    if (!segment || segment->id != kSegment) return forced;
    // ReadElement has already moved past the segment, so this steps back to its first child. A
    // segment of unknown size reaches to the end of the head.
    pos = segment->start;
    while (auto child = ReadElement(head, pos, segment->end)) {
        if (child->id == kCluster || child->unknownSize) break;  // the media data: no track list comes before it
        if (child->id == kTracks) CollectForced(head, *child, forced);
    }
    return forced;
}

std::vector<std::uint64_t> ForcedMatroskaTracksOfFile(const std::string& utf8Path) {
    // Looked at before it is opened: opening a pipe's other end, even for a moment, changes what its writer sees.
    struct stat info {};
    if (stat(utf8Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    UniqueFd file(open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // Checked again on the open file, as the path may have come to name something else since stat.
    if (!file || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    std::vector<std::uint8_t> head(kHeadBytes);
    std::size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t got = read(file.get(), head.data() + filled, head.size() - filled);
        // The end of the file or an error; what was read so far is still searched.
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return ForcedMatroskaTracks(std::span(head).first(filled));
}

std::uint64_t MatroskaTrackOfStreamId(const std::string& streamId) {
    const auto slash = streamId.rfind('/');
    if (slash == std::string::npos) return 0;
    std::uint64_t number = 0;
    std::size_t i = slash + 1;
    // At most 19 digits, which fit in 64 bits; a longer run stops on a digit instead of the colon
    // and gives 0. "ab/002:7" gives 2.
    for (; i < streamId.size() && i < slash + 20 && streamId[i] >= '0' && streamId[i] <= '9'; ++i)
        number = number * 10 + static_cast<std::uint64_t>(streamId[i] - '0');
    return i < streamId.size() && streamId[i] == ':' ? number : 0;
}

}  // namespace engine
