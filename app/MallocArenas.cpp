/*
 * Caps glibc's malloc arenas at two for the whole process.
 */
#include "app/MallocArenas.h"

#include <malloc.h>

namespace {

constexpr int kArenas = 2;

}  // namespace

void ShareFewMallocArenas() {
    mallopt(M_ARENA_MAX, kArenas);
}
