#pragma once

// Memory figures of the benchmarks: how far the resident set grows while a
// piece of work runs (its peak), and how much heap what it returns still
// holds afterwards.
#include "textarena.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>

namespace BenchMemory {

inline qint64 statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field) + 1));
    return -1;
}

// Bytes the allocator has handed out and not yet taken back, small blocks
// (with their headers) and mapped ones alike, over all arenas; and the
// chunks the catalogs' texts live in, which are mapped past the allocator.
inline qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd) + qint64(TextArena::liveChunks()) * qint64(TextArena::kChunkBytes);
}

struct Figures
{
    qint64 peakAdded = -1; // the most the resident set grew while the work ran
    qint64 held = -1;      // heap still held by its result
};

// Runs `work` once (its argument made by `input` beforehand, outside the
// measure) and measures it. The result is kept until both figures are taken.
template <typename Input, typename Work>
Figures measure(Input input, Work work)
{
    auto in = input();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark
    const qint64 rssBefore = statusKb("VmRSS:");
    const qint64 heapBefore = heapInUse();
    auto result = work(std::move(in));
    const qint64 peak = statusKb("VmHWM:");
    Figures f;
    f.held = heapInUse() - heapBefore;
    if (rssBefore >= 0 && peak >= 0)
        f.peakAdded = (peak - rssBefore) * 1024;
    benchmark::DoNotOptimize(result);
    return f;
}

} // namespace BenchMemory
