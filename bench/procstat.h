#pragma once

// The process's own figures from /proc: how long ago the kernel started it,
// its resident memory, open files and threads.
#include <QDir>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QtGlobal>
#include <cerrno>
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

// Resident memory of process `pid` now, in kB; -1 when unknown.
inline long long rssKbOf(qint64 pid)
{
    FILE *f = std::fopen(qPrintable(QStringLiteral("/proc/%1/status").arg(pid)), "r");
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

// Proportional memory now (the libraries shared with other processes by
// their share), in kB; -1 when unknown.
inline long long pssKb()
{
    FILE *f = std::fopen("/proc/self/smaps_rollup", "r");
    if (!f)
        return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "Pss:", 4) == 0) {
            kb = std::atoll(line + 4);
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

// A process and every process below it (the web engine's helpers), from
// /proc/PID/smaps_rollup: resident and proportional memory in kB. A process
// whose figures cannot be read (another user's, or one that made itself
// undumpable) is counted in `unread`; one that ended meanwhile holds nothing
// and is left out.
struct TreeMemory
{
    long long rssKb = 0;
    long long pssKb = 0;
    int processes = 0;
    int unread = 0;
};

// The state and the parent of `pid` from /proc/PID/stat; false when it
// cannot be read (errno says why) or makes no sense.
inline bool stateOf(int pid, char *state, int *parent)
{
    FILE *f = std::fopen(qPrintable(QStringLiteral("/proc/%1/stat").arg(pid)), "r");
    if (!f)
        return false;
    char line[1024];
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // After the command name, which is in parentheses and may hold spaces.
    const char *close = std::strrchr(line, ')');
    return close && std::sscanf(close + 1, " %c %d", state, parent) == 2;
}

// The processes whose parent is `pid`, and theirs, and so on.
inline QList<int> descendants(int pid)
{
    QList<QPair<int, int>> parentOf; // (pid, parent)
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int p = name.toInt(&ok);
        if (!ok)
            continue;
        char state = 0;
        int parent = 0;
        if (stateOf(p, &state, &parent))
            parentOf.append({p, parent});
    }
    QList<int> out;
    QList<int> next{pid};
    while (!next.isEmpty()) {
        const int at = next.takeFirst();
        for (const auto &[p, parent] : parentOf)
            if (parent == at && !out.contains(p)) {
                out.append(p);
                next.append(p);
            }
    }
    return out;
}

// Whether `pid` has ended (gone, or a zombie whose memory is freed).
inline bool ended(int pid)
{
    char state = 0;
    int parent = 0;
    errno = 0;
    if (!stateOf(pid, &state, &parent))
        return errno == ENOENT || errno == ESRCH;
    return state == 'Z' || state == 'X';
}

inline TreeMemory treeMemory(int pid = int(::getpid()))
{
    TreeMemory t;
    QList<int> all{pid};
    all += descendants(pid);
    for (int p : all) {
        FILE *f = std::fopen(qPrintable(QStringLiteral("/proc/%1/smaps_rollup").arg(p)), "r");
        if (!f) {
            t.unread += ended(p) ? 0 : 1;
            continue;
        }
        char line[256];
        long long rss = -1;
        long long pss = -1;
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "Rss:", 4) == 0)
                rss = std::atoll(line + 4);
            else if (std::strncmp(line, "Pss:", 4) == 0)
                pss = std::atoll(line + 4);
        }
        std::fclose(f);
        if (rss < 0 || pss < 0) {
            t.unread += ended(p) ? 0 : 1;
            continue;
        }
        t.rssKb += rss;
        t.pssKb += pss;
        ++t.processes;
    }
    return t;
}

} // namespace ProcStat
