// The corpus of damaged files: every generated container, every kind of damage, a run of seeds.
#pragma once

#include <cstdint>
#include <string>

#include "MediaMutator.h"

namespace robustness_test {

struct Mutant {
    std::string source;  // the generated clip it was made from
    std::string donor;   // the clip a swapped header comes from
    Damage damage;
    std::uint64_t seed;

    std::string Describe() const;
};

int CorpusSize();
Mutant MutantAt(int index);

// Writes the mutant into `folder` and returns its path; the name keeps the source's extension.
std::string WriteMutant(const Mutant& mutant, const std::string& folder, int index);

}  // namespace robustness_test
