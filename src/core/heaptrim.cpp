/*
 * Hands memory back to the kernel: freed heap through glibc, and file-backed pages of chosen
 * libraries through madvise over the ranges in /proc/self/maps.
 */
#include "heaptrim.h"

#include <QFile>
#include <QFileInfo>
#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Returns the bytes covered by accepted requests, 0 for an empty prefix, or -1 where the call is
// unsupported or the map cannot be read.
qint64 releaseLibraryPages(const QString &fileNamePrefix)
{
#if defined(Q_OS_LINUX) && defined(MADV_PAGEOUT)
    if (fileNamePrefix.isEmpty())
        return 0;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    qint64 released = 0;
    // One line per mapping: "start-end perms offset dev inode path".
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // Anonymous mappings have no sixth field, and entries such as "[heap]" do not start with a
        // slash.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || !f[5].startsWith('/'))
            continue;
        // Writable mappings hold the library's own changing data: left alone.
        if (f[1].size() < 2 || f[1].at(1) != '-')
            continue;
        // Splitting at spaces also cut a path containing them, so its pieces are joined again.
        const QString path = QString::fromLocal8Bit(f.mid(5).join(' '));
        if (!QFileInfo(path).fileName().startsWith(fileNamePrefix))
            continue;
        const QList<QByteArray> range = f[0].split('-');
        bool okStart = false;
        bool okEnd = false;
        const quint64 start = range.value(0).toULongLong(&okStart, 16);
        const quint64 end = range.value(1).toULongLong(&okEnd, 16);
        if (!okStart || !okEnd || end <= start)
            continue;
        // Evicted pages are read back on next use. A range 1000-3000 (hex) adds 8192, however many
        // of its pages were resident.
        if (madvise(reinterpret_cast<void *>(start), size_t(end - start), MADV_PAGEOUT) == 0)
            released += qint64(end - start);
    }
    return released;
#else
    Q_UNUSED(fileNamePrefix);
    return -1;
#endif
}
