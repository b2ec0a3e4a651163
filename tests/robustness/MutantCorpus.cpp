/*
 * Turns one flat index into a damaged media file on disk. MutantAt splits the index into a clip, a
 * kind of damage and a seed, and CorpusSize is the exclusive upper bound of the indices it takes.
 * WriteMutant then reads both clips, has the bytes damaged and saves the result. The same index
 * gives the same mutant as long as the tables and constants here stay as they are.
 */
#include "MutantCorpus.h"

#include <array>
#include <filesystem>

#include "PlaybackMedia.h"

namespace robustness_test {

namespace {

// One clip per container: MP4, WebM, Ogg, Matroska, AVI; then AV1 in Matroska, for our decoder over libdav1d.
constexpr std::array<const char*, 6> Sources{"h264-aac.mp4",      "vp8-opus.webm", "theora-vorbis.ogg",
                                             "theora-vorbis.mkv", "mpeg4-mp3.avi", "av1-opus.mkv"};
constexpr std::array<Damage, 6> Damages{Damage::FlippedBytes, Damage::FlippedHeader, Damage::OverwrittenRuns,
                                        Damage::Cut,          Damage::SwappedHeader, Damage::CutAndFlipped};
constexpr int SeedsPerCase = 10;
constexpr std::uint64_t BaseSeed = 0xB1B0'2A00;

}  // namespace

std::string Mutant::Describe() const {
    return source + " " + NameOf(damage) + (damage == Damage::SwappedHeader ? " from " + donor : "") + " seed " +
           std::to_string(seed);
}

int CorpusSize() {
    return int(Sources.size() * Damages.size()) * SeedsPerCase;
}

// The index must lie in 0..359 (6 clips x 6 damages x 10 seeds); it is not checked here. Index 137
// gives source 137 / 60 = 2, damage 17 / 10 = 1 and donor (2 + 1 + 137 % 5) % 6 = 5. The donor's
// offset runs from 1 to 5, so a clip is never its own donor.
Mutant MutantAt(int index) {
    const int perSource = int(Damages.size()) * SeedsPerCase;
    const int source = index / perSource;
    const int damage = (index % perSource) / SeedsPerCase;
    // The donor runs through the other containers as the seed does.
    const int donor = (source + 1 + index % int(Sources.size() - 1)) % int(Sources.size());
    return {Sources[source], Sources[donor], Damages[damage], BaseSeed + std::uint64_t(index)};
}

// The index serves only the file name, which keeps mutants of the same clip apart in one folder.
std::string WriteMutant(const Mutant& mutant, const std::string& folder, int index) {
    const Bytes original = ReadBytes(playback_test::MediaPath(mutant.source));
    const Bytes donor = ReadBytes(playback_test::MediaPath(mutant.donor));
    const std::string path =
        (std::filesystem::path(folder) /
         ("mutant-" + std::to_string(index) + std::filesystem::path(mutant.source).extension().string()))
            .string();
    WriteBytes(path, Damaged(original, donor, mutant.damage, mutant.seed));
    return path;
}

}  // namespace robustness_test
