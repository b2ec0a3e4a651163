// Seeded damage to valid media files: the same seed always makes the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace robustness_test {

using Bytes = std::vector<std::uint8_t>;

enum class Damage {
    FlippedBytes,     // single bits flipped anywhere in the file
    FlippedHeader,    // bits flipped within the first 4 KiB, where the container describes itself
    OverwrittenRuns,  // runs of random or constant bytes over the file
    Cut,              // the file ends at a random point
    SwappedHeader,    // another container's opening bytes in front of this file's body
    CutAndFlipped,    // both at once
};

const char* NameOf(Damage damage);

// The damaged copy of `original`; `donor` is the other container SwappedHeader takes from.
Bytes Damaged(const Bytes& original, const Bytes& donor, Damage damage, std::uint64_t seed);

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace robustness_test
