#include "heaptrim.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qsizetype kSize = 4 * 1024 * 1024;

// The resident kB of this process's mappings of `path`.
qint64 residentKb(const QString &path)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QFile::encodeName(path);
    qint64 kb = 0;
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 5 && f[0].contains('-') && !f[0].endsWith(':')) // a mapping's first line
            inside = f.size() >= 6 && f.mid(5).join(' ') == wanted;
        else if (inside && line.startsWith("Rss:"))
            kb += f.value(1).toLongLong();
    }
    return kb;
}

// A file of `kSize` bytes, written through to the disk so its cached pages are clean.
bool writeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(kSize, 'x')) != kSize || !f.flush())
        return false;
    return ::fsync(f.handle()) == 0;
}

struct Mapping
{
    void *at = MAP_FAILED;
    ~Mapping()
    {
        if (at != MAP_FAILED)
            ::munmap(at, size_t(kSize));
    }
    // Maps the file and reads (or writes) every page, so all of it is resident.
    bool map(const QString &path, bool writable)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        at = ::mmap(nullptr, size_t(kSize), PROT_READ | (writable ? PROT_WRITE : 0), MAP_PRIVATE, f.handle(), 0);
        if (at == MAP_FAILED)
            return false;
        volatile char sum = 0;
        auto *p = static_cast<char *>(at);
        for (qsizetype i = 0; i < kSize; i += 4096) {
            if (writable)
                p[i] = 'y';
            sum = char(sum + p[i]);
        }
        return true;
    }
};

} // namespace

class TstHeapTrim : public QObject
{
    Q_OBJECT
private slots:
    // The read-only mappings of the named library go back to the system; its
    // writable mappings, and other files, stay as they were; the bytes still read back.
    void libraryPagesReleased()
    {
        // Under the test's home, on a disk: the pages of a memory-backed /tmp could only go to swap.
        QTemporaryDir dir(QDir::homePath() + QStringLiteral("/pages-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString code = dir.filePath(QStringLiteral("libLumoraPagesTest.so"));
        const QString data = dir.filePath(QStringLiteral("libLumoraPagesTest.so.data"));
        const QString other = dir.filePath(QStringLiteral("libOther.so"));
        for (const QString &p : {code, data, other})
            QVERIFY(writeFile(p));
        Mapping codeMap, dataMap, otherMap;
        QVERIFY(codeMap.map(code, false));
        QVERIFY(dataMap.map(data, true));
        QVERIFY(otherMap.map(other, false));
        const qint64 full = kSize / 1024;
        QCOMPARE(residentKb(code), full);
        QCOMPARE(residentKb(data), full);
        QCOMPARE(residentKb(other), full);

        QCOMPARE(releaseLibraryPages(QStringLiteral("libLumoraPagesTest")), qint64(kSize));
        QVERIFY2(residentKb(code) <= full / 4, qPrintable(QString::number(residentKb(code))));
        QCOMPARE(residentKb(data), full);
        QCOMPARE(residentKb(other), full);
        // Read back from the file when needed again.
        const auto *p = static_cast<const char *>(codeMap.at);
        QCOMPARE(p[0], 'x');
        QCOMPARE(p[kSize - 1], 'x');

        QCOMPARE(releaseLibraryPages(QStringLiteral("libNothingMapped")), qint64(0));
        QCOMPARE(releaseLibraryPages(QString()), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TstHeapTrim)
#include "tst_heaptrim.moc"
