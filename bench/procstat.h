#pragma once

// The process's own figures from /proc: how long ago the kernel started it,
// its resident memory, open files and threads.
#include <QDir>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace ProcStat {

// From the process's start (the kernel's record, in clock ticks, so the
// time before main() counts) to now.
inline double msSinceProcessStart()
{
    FILE *f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char line[2048];
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // The fields after the command name, which is in parentheses and may hold spaces.
    const char *p = std::strrchr(line, ')');
    if (!p)
        return -1;
    p += 2;
    // The start time is the 22nd field; the state (3rd) comes first after ')'.
    for (int field = 3; field < 22 && p; ++field) {
        p = std::strchr(p, ' ');
        if (p)
            ++p;
    }
    if (!p)
        return -1;
    const double startSecs = std::strtod(p, nullptr) / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSecs) * 1e3;
}

// Resident memory now, in kB; -1 when unknown.
inline long long rssKb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::atoll(line + 6);
            break;
        }
    std::fclose(f);
    return kb;
}

inline double rssMb()
{
    const long long kb = rssKb();
    return kb < 0 ? 0 : double(kb) / 1024;
}

inline int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// The shared libraries mapped now (distinct files). With BENCH_LIBS naming a
// file, their names are appended to it after a line with `who`.
inline int mappedLibraries(const char *who)
{
    FILE *f = std::fopen("/proc/self/maps", "r");
    if (!f)
        return -1;
    QStringList libs;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        const char *path = std::strchr(line, '/');
        if (!path || !std::strstr(path, ".so"))
            continue;
        const QString name = QString::fromLocal8Bit(path).trimmed();
        if (!libs.contains(name))
            libs.append(name);
    }
    std::fclose(f);
    const QByteArray listFile = qgetenv("BENCH_LIBS");
    if (!listFile.isEmpty()) {
        if (FILE *out = std::fopen(listFile.constData(), "a")) {
            std::fprintf(out, "== %s: %d\n", who, int(libs.size()));
            for (const QString &lib : libs)
                std::fprintf(out, "%s\n", qPrintable(lib));
            std::fclose(out);
        }
    }
    return int(libs.size());
}

inline int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace ProcStat
