// How many malloc arenas the process's threads share.
#pragma once

// Call first in main, before any thread starts. glibc gives threads up to eight arenas per core, and the
// graph's streaming threads, made anew for each file, spread what they free over them; the pages freed in
// one arena are not reused by another, so every file opened left a little more behind. Two are plenty
// for a player whose frames come from buffer pools.
void ShareFewMallocArenas();
