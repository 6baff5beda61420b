/*
 * Reads media files through a cache in memory and presents a finite set of numbered segments as an
 * endless live stream. The playlist and the segment lookup share one running sequence number,
 * taken from the clock and wrapped by the segment count.
 */
#include "streammedia.h"

#include <QDir>
#include <QFile>

// Cached names are relative to the folder, so both the files and the count must be dropped with
// it.
void StreamMedia::setDir(const QString &dir)
{
    m_dir = dir;
    m_files.clear();
    m_segments = -1;
}

QByteArray StreamMedia::file(const QString &name)
{
    auto it = m_files.constFind(name);
    if (it != m_files.constEnd())
        return it.value();
    // With no folder the path would start at the file system's root.
    if (m_dir.isEmpty())
        return {};
    QFile f(m_dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    // Null means missing, so an empty file is returned as empty but not null.
    if (data.isNull())
        data = QByteArray("");
    m_files.insert(name, data);
    return data;
}

int StreamMedia::segmentCount()
{
    // Counted once; even a count of 0 is kept until setDir().
    if (m_segments < 0)
        m_segments = m_dir.isEmpty() ? 0
                                     : int(QDir(m_dir + QStringLiteral("/hls"))
                                               .entryList({QStringLiteral("seg*.ts")}, QDir::Files)
                                               .size());
    return m_segments;
}

QByteArray StreamMedia::segment(qint64 seq)
{
    const int n = segmentCount();
    if (n <= 0 || seq < 0)
        return {};
    // With 30 segments, number 37 gives hls/seg007.ts, so the files must be numbered from 000
    // without gaps.
    return file(QStringLiteral("hls/seg%1.ts").arg(int(seq % n), 3, 10, QLatin1Char('0')));
}

QByteArray StreamMedia::livePlaylist(qint64 id, qint64 nowMs)
{
    const int n = segmentCount();
    if (n <= 0)
        return {};
    // At 20000 ms last is 10 and first is 6; the lower bound keeps first from going below 0 early
    // on.
    const qint64 last = qMax<qint64>(kWindow - 1, nowMs / kSegmentMs);
    const qint64 first = last - (kWindow - 1);
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n";
    out += "#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + '\n';
    // The clip's time stamps start over at every loop: say so.
    out += "#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(first / n) + '\n';
    for (qint64 seq = first; seq <= last; ++seq) {
        // A loop starting at the window's first segment needs no tag, as first / n already counts
        // it. With 4 segments and a window of 6 to 10, the tag precedes 8.
        if (seq % n == 0 && seq != first)
            out += "#EXT-X-DISCONTINUITY\n";
        out += "#EXTINF:2.000,\n" + QByteArray::number(id) + '/' + QByteArray::number(seq) + ".ts\n";
    }
    return out;
}
