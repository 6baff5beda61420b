#pragma once

#include <malloc.h>

// Frames of a 1080p film are megabytes each, and decoder, streaming and
// render threads allocate and free them by the thousand with every player.
// Two of glibc's habits kept that memory long after it was freed, though
// nothing leaked:
// - each thread that allocates under contention gets an arena of its own,
//   and what is freed there stays there: the process keeps two arenas;
// - after the first large block is freed, glibc raises its mmap threshold to
//   that block's size, so later frames come from the arenas, where freed
//   blocks between live ones are never given back: fifty plays of a 1080p
//   movie left hundreds of MB resident that a malloc_trim() gave back. A
//   fixed threshold turns that adjustment off, so every block of a megabyte
//   or more is mapped on its own and goes back to the system when freed.
// Called first thing in the process, before any thread.
inline constexpr int kMallocMmapThreshold = 1 << 20;

inline void limitMallocArenas()
{
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, kMallocMmapThreshold);
}
