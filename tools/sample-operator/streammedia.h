#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The media files a sample IPTV server streams, read from the folder that
// scripts/make-media fills, kept in memory once read, and the live HLS
// playlist: a window of five 2 s segments that moves with the clock and
// loops over the segments of the live clip.
class StreamMedia
{
public:
    explicit StreamMedia(QString dir = {}) : m_dir(std::move(dir)) {}

    QString dir() const { return m_dir; }
    void setDir(const QString &dir);

    // A file of the folder ("vod.mp4", "hls/seg007.ts"); null when missing.
    QByteArray file(const QString &name);

    static constexpr int kSegmentMs = 2000;
    static constexpr int kWindow = 5;
    // How many live segments there are (hls/segNNN.ts); 0 without media.
    int segmentCount();
    // The playlist of channel `id` at `nowMs`: segments "<id>/<seq>.ts".
    QByteArray livePlaylist(qint64 id, qint64 nowMs);
    // The file of live segment `seq`.
    QByteArray segment(qint64 seq);

private:
    QString m_dir;
    QHash<QString, QByteArray> m_files;
    int m_segments = -1;
};
