/*
 * Makes up a catalogue of channels, movies and series and writes it as JSON. Names, dates, ratings
 * and irregular fields are not stored but computed by hash() from the seed, the kind of item and
 * its id, so a list and a details answer built apart still describe the same item. The three long
 * lists are built at the first call and kept; categories, programme listings and details are built
 * anew each time. Chosen hash remainders make fields change type, turn null or go empty, so a
 * client's parser meets these forms at repeatable places.
 */
#include "iptvcatalog.h"

#include <QDateTime>
#include <QStringList>

namespace {

// Entries are picked by hash modulo the table's length, so adding, removing or moving one renames
// items throughout the catalogue. The texts are UTF-8 and must be read with fromUtf8().
const char *const kAdjectives[] = {
    "Gran", "Último", "Silencioso", "Perdido", "Dark", "Golden", "Secret", "Eterno", "Frozen", "Wild",
    "Brave", "Niño", "Lost", "Hidden", "Red", "Crimson", "Distant", "Broken", "Sagrado", "Midnight",
};
const char *const kNouns[] = {
    "Viaje", "Horizonte", "River", "Empire", "Corazón", "Ciudad", "Ocean", "Shadow", "Canción", "Storm",
    "Camino", "Kingdom", "Legend", "Desierto", "Garden", "Mirror", "Ñandú", "Island", "Frontera", "Signal",
};
const char *const kChannels[] = {
    "Noticias", "Deportes", "Cine", "Música", "Kids", "Docu", "Series", "Comedia", "Historia", "Viajes",
};
// "Cultura/Arte" holds a slash, which puts the slash escape of appendText() to use.
const char *const kLiveCats[] = {
    "ES | Noticias", "ES | Deportes", "ES | Cine", "AR | Generales", "MX | Entretenimiento", "US | News",
    "UK | Sports", "Música", "Infantiles", "Documentales", "Cultura/Arte", "Adultos",
};
const char *const kVodCats[] = {
    "Acción", "Comedia", "Drama", "Terror", "Ciencia Ficción", "Animación", "Documental", "Estrenos 2024",
    "Clásicos", "Thriller", "Romance", "4K/UHD",
};
const char *const kSeriesCats[] = {
    "Series | Drama", "Series | Comedia", "Anime", "Telenovelas", "Miniseries", "Docuseries", "Netflix",
    "HBO", "Crimen", "Ciencia Ficción", "Infantiles", "Reality",
};
const char *const kGenres[] = {"Drama", "Acción, Aventura", "Comedia", "Thriller", "Ciencia Ficción", "Terror"};
const char *const kPrograms[] = {
    "Noticias 24h", "El partido de la semana", "Cine de medianoche", "Documental: Océanos",
    "Dibujos animados", "Magazine matinal", "Concierto en vivo", "Série policière",
};
// The repeats are weights: mp4 and mkv are each drawn two times in five, avi once.
const char *const kExts[] = {"mp4", "mkv", "avi", "mp4", "mkv"};

// Takes the length from the array type, so passing a plain pointer does not compile.
template <typename T, size_t N>
constexpr int count(T (&)[N]) { return int(N); }

// The SplitMix64 step: neighbouring inputs give unrelated outputs. It relies on unsigned overflow
// wrapping round, so the result is the same on every machine.
quint64 splitmix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// These values feed hash(), which keeps channel 5 and movie 5 unrelated. Changing one changes the
// data of that kind.
enum Kind : quint64 { kLive = 1, kVod = 2, kSeries = 3, kEpisode = 4, kEpg = 5 };

void num(QByteArray &out, qint64 v) { out.append(QByteArray::number(v)); }

} // namespace

// Image paths are joined to `imageBase` with a leading slash, so it should come without a trailing
// one.
IptvCatalog::IptvCatalog(CatalogSize size, quint32 seed, QString imageBase, CatalogStyle style)
    : m_size(size), m_seed(seed), m_imageBase(std::move(imageBase)), m_style(style)
{
}

// Mixes seed, kind, then id and salt, one round each, so the same four inputs always give the same
// value. The shift keeps only the low 16 bits of the salt: salts that differ by 65536 count as
// equal.
quint64 IptvCatalog::hash(quint64 kind, quint64 id, quint64 salt) const
{
    return splitmix(splitmix(splitmix(m_seed) ^ kind) ^ (id * 0x100000001B3ull) ^ (salt << 48));
}

// ---- JSON in the servers' style ----------------------------------------------

void IptvCatalog::appendText(QByteArray &out, const QString &text) const
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    if (m_style.escapeUnicode) {
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c == '"' || c == '\\') {
                out.append('\\').append(char(c));
            } else if (c == '/' && m_style.escapeSlashes) {
                // JSON allows a slash with or without the backslash, so both styles parse to the
                // same text.
                out.append("\\/");
            } else if (c >= 0x20 && c < 0x80) {
                out.append(char(c));
            } else {
                const char e[6] = {'\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
                out.append(e, 6);
            }
        }
    } else {
        // Going byte by byte works because every byte of a multi-byte UTF-8 character is 0x80 or
        // higher and cannot pass for a quote, a slash or a control character.
        for (const char ch : text.toUtf8()) {
            // Without the cast, such bytes would be negative where char is signed and would be
            // taken for control characters below.
            const uchar c = uchar(ch);
            if (c == '"' || c == '\\') {
                out.append('\\').append(char(c));
            } else if (c == '/' && m_style.escapeSlashes) {
                out.append("\\/");
            } else if (c < 0x20) {
                const char e[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(e, 6);
            } else {
                out.append(char(c));
            }
        }
    }
    out.append('"');
}

void IptvCatalog::appendKey(QByteArray &out, const char *key) const
{
    out.append('"').append(key).append("\":");
}

QByteArray IptvCatalog::categories(int firstId, const char *const *names, int nameCount) const
{
    QByteArray out = "[";
    for (int i = 0; i < m_size.categories; ++i) {
        if (i)
            out.append(',');
        // Past the end of the table the names start over with a number: with 12 names, entry 12 is
        // the first name with " 2" and entry 24 the same with " 3".
        QString name = QString::fromUtf8(names[i % nameCount]);
        if (i >= nameCount)
            name += QStringLiteral(" %1").arg(i / nameCount + 1);
        out.append("{\"category_id\":");
        // Ids come as texts, now and then as numbers.
        if (i % 7 == 5)
            num(out, firstId + i);
        else
            appendText(out, QString::number(firstId + i));
        out.append(",\"category_name\":");
        appendText(out, m_style.markup + name);
        out.append(",\"parent_id\":0}");
    }
    out.append(']');
    return out;
}

// The first ids 1, 1001 and 2001 are repeated where the lists compute `category_id`; change them
// together, or items point at categories that do not exist.
QByteArray IptvCatalog::liveCategories() const { return categories(1, kLiveCats, count(kLiveCats)); }
QByteArray IptvCatalog::vodCategories() const { return categories(1001, kVodCats, count(kVodCats)); }
QByteArray IptvCatalog::seriesCategories() const { return categories(2001, kSeriesCats, count(kSeriesCats)); }

// ---- names ------------------------------------------------------------------

QString IptvCatalog::channelName(qint64 id) const
{
    // The id in the text keeps channel names distinct. The arg() calls bind to the literal alone,
    // so a percent sign in the markup is left as it is.
    const quint64 h = hash(kLive, quint64(id));
    return m_style.markup + QStringLiteral("ES | %1 %2%3")
        .arg(QString::fromUtf8(kChannels[h % count(kChannels)]))
        .arg(id)
        .arg(h % 3 == 0 ? QStringLiteral(" HD") : h % 3 == 1 ? QStringLiteral(" FHD") : QString());
}

QString IptvCatalog::movieName(qint64 id) const
{
    // Returns before the hash and the markup come in, so this name is the same for every seed and
    // style.
    if (id == hdMovieId())
        return QStringLiteral("Demo Full HD 1080p (2024)");
    const quint64 h = hash(kVod, quint64(id));
    // Adjective, noun and year come from different bits of one hash. No id is added, so two movies
    // may share a name.
    QString name = QStringLiteral("%1 %2")
                       .arg(QString::fromUtf8(kAdjectives[h % count(kAdjectives)]),
                            QString::fromUtf8(kNouns[(h >> 8) % count(kNouns)]));
    // The quotes added here must be escaped in JSON, so names have to go through appendText().
    if (h % 37 == 0)
        name += QStringLiteral(" \"Director's Cut\"");
    if (h % 41 == 0)
        name += QStringLiteral(" / Parte 2");
    // Gives 1970 to 2024. vodInfo() repeats this expression for the release date, so the two must
    // change together.
    return m_style.markup + name + QStringLiteral(" (%1)").arg(1970 + int((h >> 16) % 55));
}

QString IptvCatalog::seriesName(qint64 id) const
{
    const quint64 h = hash(kSeries, quint64(id));
    // Ends with the id, so no two series share a name.
    return m_style.markup + QStringLiteral("%1 de %2 %3")
        .arg(QString::fromUtf8(kNouns[h % count(kNouns)]), QString::fromUtf8(kAdjectives[(h >> 8) % count(kAdjectives)]))
        .arg(id);
}

// ---- lists ------------------------------------------------------------------

QByteArray IptvCatalog::liveStreams() const
{
    // Empty means not built yet. A catalogue without channels still yields "[]", so it is kept as
    // well.
    if (!m_live.isEmpty())
        return m_live;
    QByteArray out;
    // An estimate per channel that spares repeated growth; a wrong guess costs only time or
    // memory. Widening before the multiplication keeps a large catalogue from overflowing int.
    out.reserve(qsizetype(m_size.channels) * 380 + 2);
    out.append('[');
    for (int n = 0; n < m_size.channels; ++n) {
        const qint64 id = channelId(n);
        // The same hash as in channelName() and epgTitles(), which is what lets their answers fit
        // this entry.
        const quint64 h = hash(kLive, quint64(id));
        if (n)
            out.append(',');
        out.append("{\"num\":");
        num(out, n + 1);
        out.append(",\"name\":");
        appendText(out, channelName(id));
        out.append(",\"stream_type\":\"live\",\"stream_id\":");
        if (h % 11 == 3)
            appendText(out, QString::number(id));
        else
            num(out, id);
        out.append(",\"stream_icon\":");
        if (h % 17 == 4)
            out.append("null");
        else
            appendText(out, m_imageBase + QStringLiteral("/images/live/%1.png").arg(id));
        out.append(",\"epg_channel_id\":");
        // epgTitles() tests the same remainder, so a channel with a null id here has no programmes
        // there.
        if (h % 5 == 1)
            out.append("null");
        else
            appendText(out, QStringLiteral("canal%1.es").arg(id));
        out.append(",\"added\":");
        appendText(out, QString::number(1600000000 + qint64(h % 90000000)));
        out.append(",\"is_adult\":\"0\",\"category_id\":");
        // With 12 categories this gives 1 to 12. The floor of 1 avoids a modulo by zero when there
        // are none.
        const int cat = 1 + int((h >> 20) % quint64(qMax(1, m_size.categories)));
        // The first match wins: null, then a bare number, then the usual text.
        if (h % 43 == 7)
            out.append("null");
        else if (h % 9 == 2)
            num(out, cat);
        else
            appendText(out, QString::number(cat));
        out.append(",\"custom_sid\":\"\",\"tv_archive\":");
        // Remainder 0 gives the number 1, remainder 1 the text "1", and the other four give 0.
        switch (h % 6) {
        case 0: out.append("1"); break;
        case 1: out.append("\"1\""); break;
        default: out.append("0"); break;
        }
        out.append(",\"direct_source\":\"\",\"tv_archive_duration\":");
        // The same two remainders as above, so a duration appears exactly where the archive flag
        // is set.
        out.append(h % 6 < 2 ? "\"3\"" : "0");
        out.append('}');
    }
    out.append(']');
    m_live = out;
    return out;
}

QByteArray IptvCatalog::vodStreams() const
{
    if (!m_vod.isEmpty())
        return m_vod;
    QByteArray out;
    out.reserve(qsizetype(m_size.movies) * 340 + 2);
    out.append('[');
    for (int n = 0; n < m_size.movies; ++n) {
        const qint64 id = movieId(n);
        const quint64 h = hash(kVod, quint64(id));
        if (n)
            out.append(',');
        out.append("{\"num\":");
        num(out, n + 1);
        out.append(",\"name\":");
        appendText(out, movieName(id));
        out.append(",\"stream_type\":\"movie\",\"stream_id\":");
        if (h % 11 == 3)
            appendText(out, QString::number(id));
        else
            num(out, id);
        out.append(",\"stream_icon\":");
        // The poster can be null, an empty text or an address, three cases a client has to tell
        // apart.
        if (h % 17 == 4)
            out.append("null");
        else if (h % 13 == 6)
            out.append("\"\"");
        else
            appendText(out, m_imageBase + QStringLiteral("/images/vod/w600_and_h900/%1-poster.jpg").arg(id));
        // Held as tenths to stay in whole numbers: 35 is written "3.5" and 94 "9.4". vodInfo()
        // uses the same expression, so both answers carry one rating.
        const int r10 = int((h >> 24) % 60) + 35; // 3.5 .. 9.4
        const QString rating = QStringLiteral("%1.%2").arg(r10 / 10).arg(r10 % 10);
        out.append(",\"rating\":");
        // Four forms, tested in order: a bare number, an empty text, null, or the usual text.
        if (h % 5 == 2)
            out.append(rating.toLatin1());
        else if (h % 19 == 8)
            out.append("\"\"");
        else if (h % 23 == 9)
            out.append("null");
        else
            appendText(out, rating);
        out.append(",\"rating_5based\":");
        // Half the rating, so 35 tenths give 1.75 and 94 give 4.7. It stays a number even where
        // the rating itself is empty or null.
        out.append(QByteArray::number(r10 / 20.0));
        out.append(",\"added\":");
        const qint64 added = 1600000000 + qint64((h >> 32) % 90000000);
        if (h % 7 == 1)
            num(out, added);
        else
            appendText(out, QString::number(added));
        out.append(",\"is_adult\":\"0\",\"category_id\":");
        // Based at 1001, the first id of vodCategories().
        const int cat = 1001 + int((h >> 40) % quint64(qMax(1, m_size.categories)));
        if (h % 31 == 10)
            out.append("null");
        else if (h % 9 == 2)
            num(out, cat);
        else
            appendText(out, QString::number(cat));
        out.append(",\"container_extension\":");
        // Tested first, so the demo movie's extension is never left empty. Where another movie has
        // an empty one here, vodInfo() still names an extension.
        if (id == hdMovieId())
            appendText(out, QStringLiteral("mp4"));
        else if (h % 29 == 11)
            out.append("\"\"");
        else
            appendText(out, QString::fromLatin1(kExts[(h >> 44) % count(kExts)]));
        out.append(",\"custom_sid\":\"\",\"direct_source\":\"\"}");
    }
    out.append(']');
    m_vod = out;
    return out;
}

QByteArray IptvCatalog::seriesList() const
{
    if (!m_series.isEmpty())
        return m_series;
    QByteArray out;
    out.reserve(qsizetype(m_size.series) * 700 + 2);
    out.append('[');
    for (int n = 0; n < m_size.series; ++n) {
        const qint64 id = seriesId(n);
        const quint64 h = hash(kSeries, quint64(id));
        if (n)
            out.append(',');
        out.append("{\"num\":");
        num(out, n + 1);
        out.append(",\"name\":");
        appendText(out, seriesName(id));
        out.append(",\"series_id\":");
        if (h % 11 == 3)
            appendText(out, QString::number(id));
        else
            num(out, id);
        out.append(",\"cover\":");
        appendText(out, m_imageBase + QStringLiteral("/images/series/%1-cover.jpg").arg(id));
        out.append(",\"plot\":");
        appendText(out, h % 13 == 2 ? QString()
                                    : QStringLiteral("Una historia de %1 y %2.")
                                          .arg(QString::fromUtf8(kNouns[(h >> 4) % count(kNouns)]),
                                               QString::fromUtf8(kNouns[(h >> 12) % count(kNouns)])));
        out.append(",\"cast\":\"\",\"director\":\"\",\"genre\":");
        appendText(out, QString::fromUtf8(kGenres[(h >> 20) % count(kGenres)]));
        // Month is 01 to 09 and day 10 to 19, so the fixed digits keep each date valid and two
        // digits wide: remainders 4 and 7 give "-05-17".
        const QString date = QStringLiteral("%1-0%2-1%3").arg(1990 + int((h >> 24) % 35)).arg(1 + int(h % 9)).arg(int(h % 10));
        // Some servers name the release "release_date", others "releaseDate".
        out.append(h % 4 == 0 ? ",\"release_date\":" : ",\"releaseDate\":");
        appendText(out, date);
        out.append(",\"last_modified\":");
        if (h % 17 == 5)
            out.append("null");
        else
            appendText(out, QString::number(1600000000 + qint64((h >> 32) % 90000000)));
        out.append(",\"rating\":");
        // Whole ratings from 0 to 9, as a number for one remainder in five and as text otherwise.
        if (h % 5 == 2)
            num(out, int((h >> 40) % 10));
        else
            appendText(out, QString::number(int((h >> 40) % 10)));
        out.append(",\"rating_5based\":");
        // Half of the same rating, from 0 to 4.5.
        out.append(QByteArray::number(int((h >> 40) % 10) / 2.0));
        out.append(",\"backdrop_path\":[");
        appendText(out, m_imageBase + QStringLiteral("/images/series/%1-backdrop.jpg").arg(id));
        out.append("],\"youtube_trailer\":\"\",\"episode_run_time\":\"45\",\"category_id\":");
        // Based at 2001, the first id of seriesCategories().
        const int cat = 2001 + int((h >> 48) % quint64(qMax(1, m_size.categories)));
        if (h % 31 == 10)
            out.append("null");
        else
            appendText(out, QString::number(cat));
        out.append('}');
    }
    out.append(']');
    m_series = out;
    return out;
}

// ---- short EPG ----------------------------------------------------------------

QStringList IptvCatalog::epgTitles(qint64 streamId, int limit, qint64 nowSecs) const
{
    QStringList out;
    // An unknown channel gets no titles either, so shortEpg() answers both cases with an empty
    // listing.
    if (!hasChannel(streamId) || hash(kLive, quint64(streamId)) % 5 == 1)
        return out; // channels without an EPG id have no programmes
    // The number of the half hour, not the moment of the call, picks the title. At 3600 the second
    // title belongs to slot 3; at 5400 slot 3 comes first with the same title.
    const qint64 slot = nowSecs / 1800;
    for (int k = 0; k < qMax(0, limit); ++k)
        out << m_style.markup
                   + QString::fromUtf8(kPrograms[hash(kEpg, quint64(streamId), quint64(slot + k)) % count(kPrograms)]);
    return out;
}

QByteArray IptvCatalog::shortEpg(qint64 streamId, int limit, qint64 nowSecs) const
{
    const QStringList titles = epgTitles(streamId, limit, nowSecs);
    // Rounded down to the half hour, so the first programme is the one on air: 4000 gives 3600.
    // The 1800 must match the slot length in epgTitles().
    const qint64 first = (nowSecs / 1800) * 1800;
    QByteArray out = "{\"epg_listings\":[";
    for (int k = 0; k < titles.size(); ++k) {
        const qint64 start = first + k * 1800;
        const qint64 stop = start + 1800;
        if (k)
            out.append(',');
        out.append("{\"id\":");
        // Listing ids stay distinct between channels as long as a listing has at most 100 entries.
        appendText(out, QString::number(streamId * 100 + k));
        out.append(",\"epg_id\":\"1\",\"title\":");
        // Titles and descriptions travel as Base64 of their UTF-8 bytes, so a client must decode
        // them after parsing the JSON.
        appendText(out, QString::fromLatin1(titles.at(k).toUtf8().toBase64()));
        out.append(",\"lang\":\"es\",\"start\":");
        // Written in UTC whatever the machine's zone, naming the same instant as
        // `start_timestamp`.
        appendText(out, QDateTime::fromSecsSinceEpoch(start, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        out.append(",\"end\":");
        appendText(out, QDateTime::fromSecsSinceEpoch(stop, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        out.append(",\"description\":");
        appendText(out, QString::fromLatin1(QByteArrayLiteral("Programa en directo.").toBase64()));
        out.append(",\"channel_id\":");
        appendText(out, QStringLiteral("canal%1.es").arg(streamId));
        out.append(",\"start_timestamp\":");
        appendText(out, QString::number(start));
        out.append(",\"stop_timestamp\":");
        appendText(out, QString::number(stop));
        out.append('}');
    }
    out.append("]}");
    return out;
}

// ---- details ------------------------------------------------------------------

QByteArray IptvCatalog::vodInfo(qint64 id) const
{
    // For an unknown id both fields are empty lists instead of objects, so a client has to accept
    // either shape.
    if (!hasMovie(id))
        return "{\"info\":[],\"movie_data\":[]}";
    const quint64 h = hash(kVod, quint64(id));
    const QString name = movieName(id);
    const QString poster = m_imageBase + QStringLiteral("/images/vod/w600_and_h900/%1-poster.jpg").arg(id);
    const QString plot = QStringLiteral("Una película sobre %1.").arg(QString::fromUtf8(kNouns[(h >> 4) % count(kNouns)]));
    // Runs from 80 to 149 minutes. Both duration fields derive from it: 125 gives 7500 seconds and
    // "02:05:00".
    const int minutes = 80 + int(h % 70);
    QByteArray out = "{\"info\":{\"kinopoisk_url\":\"\",\"tmdb_id\":";
    appendText(out, QString::number(1000 + (h % 900000)));
    out.append(",\"name\":");
    appendText(out, name);
    out.append(",\"o_name\":");
    appendText(out, name);
    out.append(",\"cover_big\":");
    appendText(out, poster);
    out.append(",\"movie_image\":");
    appendText(out, h % 3 == 0 ? QString() : poster); // empty now and then: cover_big stands in
    out.append(",\"releasedate\":");
    appendText(out, QStringLiteral("%1-05-03").arg(1970 + int((h >> 16) % 55)));
    out.append(",\"youtube_trailer\":\"\",\"director\":\"\",\"actors\":\"\",\"cast\":\"\",\"description\":");
    appendText(out, plot);
    out.append(",\"plot\":");
    appendText(out, h % 4 == 0 ? QString() : plot); // empty now and then: description stands in
    out.append(",\"age\":\"\",\"country\":\"\",\"genre\":");
    appendText(out, QString::fromUtf8(kGenres[(h >> 20) % count(kGenres)]));
    out.append(",\"backdrop_path\":[],\"duration_secs\":");
    num(out, minutes * 60);
    out.append(",\"duration\":");
    appendText(out, QStringLiteral("%1:%2:00").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0')));
    out.append(",\"bitrate\":0,\"rating\":");
    const int r10 = int((h >> 24) % 60) + 35;
    appendText(out, QStringLiteral("%1.%2").arg(r10 / 10).arg(r10 % 10));
    out.append("},\"movie_data\":{\"stream_id\":");
    num(out, id);
    out.append(",\"name\":");
    appendText(out, name);
    out.append(",\"container_extension\":");
    // Picks from the same hash bits as vodStreams(), so an extension given there is repeated here.
    appendText(out, id == hdMovieId() ? QStringLiteral("mp4") : QString::fromLatin1(kExts[(h >> 44) % count(kExts)]));
    out.append(",\"custom_sid\":\"\",\"direct_source\":\"\"}}");
    return out;
}

QByteArray IptvCatalog::seriesInfo(qint64 id) const
{
    // Here too, an unknown id turns `info` and `episodes` into empty lists.
    if (!hasSeries(id))
        return "{\"seasons\":[],\"info\":[],\"episodes\":[]}";
    const quint64 h = hash(kSeries, quint64(id));
    const int seasons = 1 + int(h % 4);
    // Series whose id divides by 5 send lists whatever the style, so both shapes can occur in one
    // catalogue.
    const bool asLists = m_style.episodesAsLists || id % 5 == 0;
    const bool descending = h % 2 == 0; // keys need not come in order

    QByteArray out = "{\"seasons\":[";
    for (int s = 1; s <= seasons; ++s) {
        if (s > 1)
            out.append(',');
        out.append("{\"season_number\":");
        num(out, s);
        out.append(",\"name\":");
        appendText(out, m_style.markup + QStringLiteral("Temporada %1").arg(s));
        out.append('}');
    }
    out.append("],\"info\":{\"name\":");
    appendText(out, seriesName(id));
    out.append(",\"cover\":");
    appendText(out, m_imageBase + QStringLiteral("/images/series/%1-cover.jpg").arg(id));
    out.append(",\"plot\":");
    appendText(out, QStringLiteral("Una historia de %1.").arg(QString::fromUtf8(kNouns[(h >> 4) % count(kNouns)])));
    out.append(",\"genre\":");
    appendText(out, QString::fromUtf8(kGenres[(h >> 20) % count(kGenres)]));
    // Tests the same remainder as seriesList(), so one series uses the same key in both answers.
    out.append(h % 4 == 0 ? ",\"release_date\":" : ",\"releaseDate\":");
    appendText(out, QStringLiteral("%1-03-01").arg(1990 + int((h >> 24) % 35)));
    out.append(",\"rating\":");
    appendText(out, QString::number(int((h >> 40) % 10)));
    out.append("},\"episodes\":");
    out.append(asLists ? '[' : '{');
    for (int i = 0; i < seasons; ++i) {
        // Three descending seasons come as 3, 2, 1. The list form ignores that and always rises,
        // because its outer level has no season keys.
        const int s = asLists || !descending ? i + 1 : seasons - i;
        if (i)
            out.append(',');
        if (!asLists) {
            appendText(out, QString::number(s));
            out.append(':');
        }
        out.append('[');
        // Between 3 and 8 episodes. The season is the salt, so seasons of one series can differ in
        // length.
        const int episodes = 3 + int(hash(kEpisode, quint64(id), quint64(s)) % 6);
        for (int k = 0; k < episodes; ++k) {
            // Listed out of order in some seasons; the client sorts by number.
            const int e = (s % 2 == 0) ? episodes - k : k + 1;
            // Each series has 64 ids. With at most 4 seasons and 8 episodes the offset runs from
            // 13 to 56, so ids never meet: series 10, season 2, episode 3 is 5000667. More than 12
            // episodes would run into the next season's ids.
            const qint64 epId = 5'000'000 + id * 64 + s * 12 + e;
            if (k)
                out.append(',');
            out.append("{\"id\":");
            appendText(out, QString::number(epId));
            out.append(",\"episode_num\":");
            // Episodes 3 and 6 give their number as text, the others as a number.
            if (e % 3 == 0)
                appendText(out, QString::number(e));
            else
                num(out, e);
            out.append(",\"title\":");
            appendText(out, QStringLiteral("%1 - S%2E%3").arg(seriesName(id)).arg(s, 2, 10, QLatin1Char('0')).arg(e, 2, 10, QLatin1Char('0')));
            out.append(",\"container_extension\":");
            appendText(out, e % 4 == 0 ? QStringLiteral("mp4") : QStringLiteral("mkv"));
            out.append(",\"info\":");
            // The second episode of season 1 has an empty list where the others have an object.
            // Seasons have at least 3 episodes, so every known series contains this case.
            if (e == 2 && s == 1) {
                out.append("[]");
            } else {
                out.append("{\"duration_secs\":2700,\"duration\":\"00:45:00\",\"plot\":");
                appendText(out, QStringLiteral("Episodio %1 de la temporada %2.").arg(e).arg(s));
                out.append(",\"rating\":7}");
            }
            out.append(",\"custom_sid\":\"\",\"added\":");
            appendText(out, QString::number(1600000000 + epId));
            out.append(",\"season\":");
            num(out, s);
            out.append(",\"direct_source\":\"\"}");
        }
        out.append(']');
    }
    // Must test the same flag as the opening bracket, or the JSON does not close.
    out.append(asLists ? ']' : '}');
    out.append('}');
    return out;
}
