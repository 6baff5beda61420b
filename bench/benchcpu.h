#pragma once

// Processor time of the whole process (every thread), user and system.
#include <sys/resource.h>

namespace BenchCpu {

inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace BenchCpu
