#pragma once

#include <malloc.h>

// Decoder and streaming threads come and go with every player, and glibc
// gives each thread that allocates under contention an arena of its own. The
// freed frames of a 1080p film stay in those arenas: fifty plays left the
// process tens of MB larger than after the fifth, though nothing leaked (with
// two arenas it stays flat). Called first thing in the process.
inline void limitMallocArenas()
{
    mallopt(M_ARENA_MAX, 2);
}
