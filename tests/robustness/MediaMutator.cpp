/*
 * Makes damaged copies of media files in memory and reads and writes them as raw bytes. Damaged
 * seeds one random generator and hands it to the helper for the chosen damage, so the same input
 * and seed give the same result with the same standard library. The helpers share that generator:
 * adding, dropping or reordering a draw changes what existing seeds produce. The original and the
 * donor stay untouched.
 */
#include "MediaMutator.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace robustness_test {

namespace {

using Random = std::mt19937_64;

// A number from 0 to bound - 1, so a bound of 8 gives 0 to 7. Zero is handled apart, because bound
// - 1 would wrap around to the largest value.
std::size_t Below(Random& random, std::size_t bound) {
    return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
}

// Each round flips one bit of one byte among the first within bytes. The same bit can be drawn
// twice and is then restored, so count is an upper limit. Empty data is left alone.
void FlipBits(Bytes& bytes, Random& random, std::size_t within, int count) {
    within = std::min(within, bytes.size());
    for (int i = 0; i < count && within > 0; ++i) bytes[Below(random, within)] ^= std::uint8_t(1u << Below(random, 8));
}

void OverwriteRuns(Bytes& bytes, Random& random) {
    const int runs = 1 + int(Below(random, 8));
    for (int i = 0; i < runs && !bytes.empty(); ++i) {
        const std::size_t start = Below(random, bytes.size());
        // 16 to 4111 bytes, clipped at the end of the data: from byte 9990 of 10000 at most 10 are
        // overwritten.
        const std::size_t length = std::min<std::size_t>(16 + Below(random, 4096), bytes.size() - start);
        // Constant runs look like zeroed or erased sectors; random ones like garbage.
        switch (Below(random, 3)) {
            case 0:
                std::fill_n(bytes.begin() + start, length, std::uint8_t{0});
                break;
            case 1:
                std::fill_n(bytes.begin() + start, length, std::uint8_t{0xFF});
                break;
            default:
                for (std::size_t k = 0; k < length; ++k) bytes[start + k] = std::uint8_t(random());
        }
    }
}

// Keeps 0 to size - 1 bytes, so data that is not empty always gets shorter and may end up empty.
void Cut(Bytes& bytes, Random& random) {
    bytes.resize(Below(random, bytes.size()));
}

// Replaces the first 16 to 8207 bytes with the donor's, fewer if either file is shorter. The
// length stays that of the original: with a donor of 100 bytes, at most 100 are replaced and the
// rest follows unchanged.
Bytes SwapHeader(const Bytes& original, const Bytes& donor, Random& random) {
    const std::size_t head = std::min({std::size_t(16) + Below(random, 8192), donor.size(), original.size()});
    Bytes bytes(donor.begin(), donor.begin() + head);
    bytes.insert(bytes.end(), original.begin() + head, original.end());
    return bytes;
}

}  // namespace

const char* NameOf(Damage damage) {
    switch (damage) {
        case Damage::FlippedBytes:
            return "flipped-bytes";
        case Damage::FlippedHeader:
            return "flipped-header";
        case Damage::OverwrittenRuns:
            return "overwritten-runs";
        case Damage::Cut:
            return "cut";
        case Damage::SwappedHeader:
            return "swapped-header";
        case Damage::CutAndFlipped:
            return "cut-and-flipped";
    }
    return "?";
}

Bytes Damaged(const Bytes& original, const Bytes& donor, Damage damage, std::uint64_t seed) {
    Random random(seed);
    Bytes bytes = original;
    switch (damage) {
        case Damage::FlippedBytes:
            FlipBits(bytes, random, bytes.size(), 1 + int(Below(random, 64)));
            break;
        case Damage::FlippedHeader:
            FlipBits(bytes, random, 4096, 1 + int(Below(random, 16)));
            break;
        case Damage::OverwrittenRuns:
            OverwriteRuns(bytes, random);
            break;
        case Damage::Cut:
            Cut(bytes, random);
            break;
        case Damage::SwappedHeader:
            bytes = SwapHeader(original, donor, random);
            break;
        case Damage::CutAndFlipped:
            Cut(bytes, random);
            // Uses the size after the cut, so the flips land in what is left; if nothing is left,
            // none happen.
            FlipBits(bytes, random, bytes.size(), 1 + int(Below(random, 32)));
            break;
    }
    return bytes;
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace robustness_test
