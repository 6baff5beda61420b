/*
 * Reads track facts from the start of a media file or from playlist text. For Matroska,
 * matroskaTextTracks steps over top-level elements with a Reader until it meets the track list,
 * which readTracks then walks entry by entry. Its result has three outcomes that callers must keep
 * apart: no value asks for more bytes, an empty list is final, and a filled list holds the
 * subtitle tracks. The two HLS functions scan lines independently of this and keep no state
 * between calls.
 */
#include "containerheads.h"

#include <QRegularExpression>

namespace {

// Matroska's EBML: an element is an id, a size and its content, each of the
// first two a variable-length number whose first byte tells its length.
struct Reader
{
    const uchar *data;
    qint64 size;
    qint64 pos = 0;

    // The length of the number at `pos` (1 to `max`), 0 when invalid.
    int lengthAt(int max) const
    {
        if (pos >= size)
            return 0;
        const uchar first = data[pos];
        // The first set bit gives the length: 0x82 means 1 byte, 0x40 means 2, and 0x1A (0001
        // 1010) means 4.
        for (int n = 1; n <= max; ++n)
            if (first & (0x80 >> (n - 1)))
                return n;
        return 0;
    }
    // False when the bytes run out (or are not EBML).
    bool id(quint32 *out)
    {
        const int n = lengthAt(4);
        if (n == 0 || pos + n > size)
            return false;
        // The length bits stay in the id, and the constants below include them.
        quint32 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | data[pos + i];
        pos += n;
        *out = v;
        return true;
    }
    // -1 for an unknown size.
    bool length(qint64 *out)
    {
        const int n = lengthAt(8);
        if (n == 0 || pos + n > size)
            return false;
        // Here the length bit is masked out: 0x82 gives 2, and so does 0x40 0x02. All value bits
        // set, as in 0xFF, means unknown. With eight bytes the first holds no value bits, so the
        // mask is 0 and the other seven decide.
        quint64 v = data[pos] & (0xFF >> n);
        bool allOnes = v == quint64(0xFF >> n);
        for (int i = 1; i < n; ++i) {
            v = (v << 8) | data[pos + i];
            allOnes = allOnes && data[pos + i] == 0xFF;
        }
        pos += n;
        *out = allOnes ? -1 : (v > quint64(1) << 56 ? qint64(1) << 56 : qint64(v));
        return true;
    }
};

constexpr quint32 kEbmlHeader = 0x1A45DFA3;
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kTracks = 0x1654AE6B;
constexpr quint32 kCluster = 0x1F43B675;
constexpr quint32 kTrackEntry = 0xAE;
constexpr quint32 kTrackType = 0x83;
constexpr quint32 kFlagForced = 0x55AA;
constexpr quint32 kLanguage = 0x22B59C;
constexpr quint32 kLanguageIetf = 0x22B59D;
constexpr quint32 kName = 0x536E;
constexpr quint64 kSubtitleType = 0x11;

// Big-endian: 01 00 gives 256. Empty content gives 0, and bytes after the eighth are ignored.
quint64 unsignedValue(const uchar *p, qint64 n)
{
    quint64 v = 0;
    for (qint64 i = 0; i < qMin<qint64>(n, 8); ++i)
        v = (v << 8) | p[i];
    return v;
}

// Ends at the first zero byte or after n bytes, so zero padding does not get into the text.
QString textValue(const uchar *p, qint64 n)
{
    qint64 len = 0;
    while (len < n && p[len])
        ++len;
    return QString::fromUtf8(reinterpret_cast<const char *>(p), len).trimmed();
}

// A damaged element ends only the level it is in: tracks already listed are kept, and an entry cut
// short still counts if its type was read.
QList<ContainerTextTrack> readTracks(const uchar *data, qint64 size)
{
    QList<ContainerTextTrack> out;
    Reader r{data, size};
    while (r.pos < size) {
        quint32 id = 0;
        qint64 len = 0;
        if (!r.id(&id) || !r.length(&len) || len < 0 || len > size - r.pos)
            break;
        if (id == kTrackEntry) {
            Reader e{data + r.pos, len};
            quint64 type = 0;
            ContainerTextTrack t;
            QString ietf;
            while (e.pos < len) {
                quint32 fid = 0;
                qint64 flen = 0;
                // Keeps the field inside its entry, so the value readers below can rely on flen.
                if (!e.id(&fid) || !e.length(&flen) || flen < 0 || flen > len - e.pos)
                    break;
                const uchar *v = e.data + e.pos;
                if (fid == kTrackType)
                    type = unsignedValue(v, flen);
                else if (fid == kFlagForced)
                    t.forced = unsignedValue(v, flen) != 0;
                else if (fid == kLanguage)
                    t.language = textValue(v, flen);
                else if (fid == kLanguageIetf)
                    ietf = textValue(v, flen);
                else if (fid == kName)
                    t.name = textValue(v, flen);
                e.pos += flen;
            }
            // Done after the loop so that the IETF tag wins whichever field comes first.
            if (!ietf.isEmpty())
                t.language = ietf;
            if (type == kSubtitleType)
                out << t;
        }
        r.pos += len;
    }
    return out;
}

} // namespace

std::optional<QList<ContainerTextTrack>> matroskaTextTracks(const QByteArray &head)
{
    const auto *data = reinterpret_cast<const uchar *>(head.constData());
    Reader r{data, head.size()};
    quint32 id = 0;
    qint64 len = 0;
    // An id and a size take at most 12 bytes: a header that does not read
    // with fewer left is cut short, with more it is not Matroska.
    auto header = [&](std::optional<QList<ContainerTextTrack>> *verdict) {
        // Saved because id() moves pos even when length() then fails; the bytes left must be
        // counted from where the header began.
        const qint64 start = r.pos;
        if (r.id(&id) && r.length(&len))
            return true;
        *verdict = head.size() - start < 12 ? std::nullopt : std::optional(QList<ContainerTextTrack>());
        return false;
    };
    std::optional<QList<ContainerTextTrack>> verdict;
    if (!header(&verdict))
        return verdict;
    if (id != kEbmlHeader || len < 0)
        return QList<ContainerTextTrack>();
    // May land past the end of head. The next header then fails with a negative remainder, which
    // is below 12 and so asks for more bytes.
    r.pos += len;
    if (!header(&verdict))
        return verdict;
    // The segment's length is not tested: it may be unknown or far larger than head.
    if (id != kSegment)
        return QList<ContainerTextTrack>();
    // The segment's top-level elements, up to the track list.
    for (;;) {
        if (!header(&verdict))
            return verdict;
        // Comes before the size check, or a cluster reaching beyond head would ask for more bytes
        // in vain. An element of unknown length cannot be skipped, so the search ends there too.
        if (id == kCluster || len < 0)
            return QList<ContainerTextTrack>();
        if (len > head.size() - r.pos)
            return std::nullopt;
        if (id == kTracks)
            return readTracks(data + r.pos, len);
        r.pos += len;
    }
}

int hlsSubtitleRenditions(const QByteArray &playlist)
{
    // The comma or line edge on both sides makes TYPE=SUBTITLES match as a whole attribute.
    static const QRegularExpression subtitles(QStringLiteral("(^|,)TYPE=SUBTITLES(,|$)"));
    int n = 0;
    for (const QByteArray &raw : playlist.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("#EXT-X-MEDIA:") && subtitles.match(QString::fromLatin1(line.mid(13))).hasMatch())
            ++n;
    }
    return n;
}

double hlsOnlyVariantBandwidth(const QByteArray &playlist)
{
    // The leading comma or line start keeps AVERAGE-BANDWIDTH from matching, and 15 digits still
    // fit a double exactly.
    static const QRegularExpression bandwidth(QStringLiteral("(^|,)BANDWIDTH=(\\d{1,15})(,|$)"));
    int variants = 0;
    double found = 0;
    for (const QByteArray &raw : playlist.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("#EXT-X-STREAM-INF:"))
            continue;
        ++variants;
        const QRegularExpressionMatch m = bandwidth.match(QString::fromLatin1(line.mid(18)));
        // Each variant overwrites the last, which does no harm: with more than one the result is
        // 0.
        found = m.hasMatch() ? m.captured(2).toDouble() : 0;
    }
    return variants == 1 ? found : 0;
}
