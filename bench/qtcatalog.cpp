/*
 * Turns catalog JSON into typed lists and saves a whole section catalog as JSON and back. Two
 * levels of strictness share one field lookup. The four list readers take answers loosely: numbers
 * and text are converted into each other, and an entry without a positive id is dropped, except in
 * categories, which have no such check. The saved form is read strictly by fromFile, where one
 * wrong field rejects the whole catalog. toFile writes the keys and value types that fromFile
 * demands, so the two must be changed together.
 */
#include "qtcatalog.h"

#include "savedaccount.h"
#include "xtreamclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace QtCatalog {

namespace {

// ---- tolerant fields, as the client's readers take them -------------------------

QString str(const QJsonValue &v)
{
    // Brings the JSON types a field may arrive in to one text form, so a category id sent as 12 in
    // one list and as "12" in another compares equal. Null, a missing key, arrays and objects
    // become empty text.
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Below 2^53 a double holds every whole number exactly, so 12.0 becomes "12" with no
        // exponent or fraction. Anything else, such as 7.5, gets the shortest digits that read
        // back as the same double.
        if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return {};
    }
}

qint64 integer(const QJsonValue &v)
{
    double d = 0;
    switch (v.type()) {
    case QJsonValue::Double: d = v.toDouble(); break;
    case QJsonValue::Bool: return v.toBool() ? 1 : 0;
    case QJsonValue::String: {
        // Whole-number text is parsed as an integer first, because going through a double would
        // round values above 2^53. Only text that fails this, such as "12.7", takes the double
        // route and is cut to 12; "abc" gives 0.
        const QString s = v.toString();
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        if (ok)
            return i;
        d = s.toDouble(&ok);
        if (!ok)
            return 0;
        break;
    }
    default: return 0;
    }
    // Text such as "inf" or "1e30" parses as a double but does not fit in a qint64, and casting it
    // would be undefined behaviour. Such values count as 0, which the readers treat as no id.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return 0;
    return qint64(d);
}

// A list answer: an array of objects; a non-empty list that gives nothing fails.
template <typename T, typename Read>
std::optional<QList<T>> readList(QByteArray bytes, Read read)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // The parsed document keeps its own data, so the raw bytes are let go before the list is
    // built. That frees the buffer early only when the caller moved its bytes in, as the readers
    // below do.
    bytes = QByteArray();
    if (!doc.isArray())
        return std::nullopt;
    const QJsonArray arr = doc.array();
    QList<T> out;
    out.reserve(arr.size());
    for (const QJsonValue &v : arr) {
        // An entry that is not an object fails the whole list, while an object the reader skips
        // for its id does not.
        if (!v.isObject())
            return std::nullopt;
        read(v.toObject(), out);
    }
    // Tells an empty catalog from an unusable one: [] gives an empty list, but [{"stream_id":0}]
    // gives no result, as its single entry was skipped.
    if (!arr.isEmpty() && out.isEmpty())
        return std::nullopt;
    return out;
}

// A missing key comes back as Undefined, which the tolerant readers turn into empty text or 0 and
// the strict ones refuse.
QJsonValue field(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key));
}

// ---- strict fields of the catalog file ---------------------------------------

bool text(const QJsonObject &o, const char *key, QString &out)
{
    const QJsonValue v = field(o, key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// The type of the member passed in selects the overload, so fromFile reads each kind of text with
// the same call. The local QString sends the inner call to the plain overload above.
bool text(const QJsonObject &o, const char *key, CompactText &out)
{
    QString s;
    if (!text(o, key, s))
        return false;
    out = CompactText(s);
    return true;
}

bool text(const QJsonObject &o, const char *key, PictureAddress &out)
{
    QString s;
    if (!text(o, key, s))
        return false;
    out = PictureAddress(s);
    return true;
}

// Unlike integer(), this converts nothing: 7 passes, while 7.5, "7" and true fail. On failure out
// is left as it was.
bool whole(const QJsonObject &o, const char *key, qint64 &out)
{
    const QJsonValue v = field(o, key);
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (d != std::trunc(d) || std::fabs(d) >= 9.2e18)
        return false;
    out = qint64(d);
    return true;
}

// The key must be present and hold an array, though it may be empty. On failure out can already
// hold the earlier entries, so the caller must discard it.
template <typename T, typename Read>
bool strictList(const QJsonObject &top, const char *key, QList<T> &out, Read read)
{
    const QJsonValue v = field(top, key);
    if (!v.isArray())
        return false;
    const QJsonArray arr = v.toArray();
    out.reserve(arr.size());
    for (const QJsonValue &e : arr) {
        if (!e.isObject())
            return false;
        // A fresh item for each entry, so a field that read leaves alone keeps its default instead
        // of the previous entry's value.
        T item;
        if (!read(e.toObject(), item))
            return false;
        out.append(std::move(item));
    }
    return true;
}

} // namespace

std::optional<QList<Category>> readCategories(QByteArray body)
{
    return readList<Category>(std::move(body), [](const QJsonObject &o, QList<Category> &out) {
        out.append(Category{str(field(o, "category_id")), str(field(o, "category_name"))});
    });
}

std::optional<QList<LiveChannel>> readLive(QByteArray body)
{
    return readList<LiveChannel>(std::move(body), [](const QJsonObject &o, QList<LiveChannel> &out) {
        const qint64 id = integer(field(o, "stream_id"));
        if (id <= 0)
            return;
        // The archive flag is set when tv_archive converts to exactly 1, so 1, "1" and true count,
        // while 0, 2 or a missing field do not.
        out.append(LiveChannel{id, integer(field(o, "num")), str(field(o, "name")), str(field(o, "stream_icon")),
                               str(field(o, "category_id")), str(field(o, "epg_channel_id")),
                               integer(field(o, "tv_archive")) == 1});
    });
}

std::optional<QList<VodItem>> readVod(QByteArray body)
{
    return readList<VodItem>(std::move(body), [](const QJsonObject &o, QList<VodItem> &out) {
        const qint64 id = integer(field(o, "stream_id"));
        if (id <= 0)
            return;
        // A missing, null or empty extension falls back to mp4, so the item does not end up with
        // an empty one.
        QString ext = str(field(o, "container_extension"));
        if (ext.isEmpty())
            ext = QStringLiteral("mp4");
        out.append(VodItem{id, str(field(o, "name")), str(field(o, "stream_icon")), str(field(o, "category_id")),
                           str(field(o, "rating")), std::move(ext), integer(field(o, "added"))});
    });
}

std::optional<QList<SeriesItem>> readSeries(QByteArray body)
{
    return readList<SeriesItem>(std::move(body), [](const QJsonObject &o, QList<SeriesItem> &out) {
        const qint64 id = integer(field(o, "series_id"));
        if (id <= 0)
            return;
        // The release date is looked up under two spellings, the second only when the first gives
        // empty text. A missing last_modified is stored as 0 here, not left unset.
        QString release = str(field(o, "releaseDate"));
        if (release.isEmpty())
            release = str(field(o, "release_date"));
        out.append(SeriesItem{id, str(field(o, "name")), str(field(o, "cover")), str(field(o, "category_id")),
                              str(field(o, "rating")), str(field(o, "plot")), XtreamClient::firstChars(release, 4),
                              integer(field(o, "last_modified"))});
    });
}

std::optional<SectionCatalog> fromFile(QByteArray bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    bytes = QByteArray();
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject top = doc.object();
    SectionCatalog c;
    const bool ok =
        strictList(top, "categories", c.categories,
                   [](const QJsonObject &o, Category &x) { return text(o, "id", x.id) && text(o, "name", x.name); })
        && strictList(top, "live", c.live,
                      [](const QJsonObject &o, LiveChannel &x) {
                          const QJsonValue archive = field(o, "hasArchive");
                          // toBool() gives false for a value of another type, so the isBool()
                          // check at the end of the condition is what rejects the entry.
                          x.hasArchive = archive.toBool();
                          return whole(o, "id", x.id) && whole(o, "num", x.num) && text(o, "name", x.name)
                                 && text(o, "icon", x.icon) && text(o, "categoryId", x.categoryId)
                                 && text(o, "epgId", x.epgId) && archive.isBool();
                      })
        && strictList(top, "movies", c.movies,
                      [](const QJsonObject &o, VodItem &x) {
                          return whole(o, "id", x.id) && text(o, "name", x.name) && text(o, "icon", x.icon)
                                 && text(o, "categoryId", x.categoryId) && text(o, "rating", x.rating)
                                 && text(o, "ext", x.ext) && whole(o, "added", x.added);
                      })
        && strictList(top, "series", c.series, [](const QJsonObject &o, SeriesItem &x) {
               if (!(whole(o, "id", x.id) && text(o, "name", x.name) && text(o, "cover", x.cover)
                     && text(o, "categoryId", x.categoryId) && text(o, "rating", x.rating)
                     && text(o, "plot", x.plot) && text(o, "year", x.year)))
                   return false;
               // For a series this field may be missing or null and x.added then stays unset; a
               // movie must have it. If present it still has to be a whole number, or the catalog
               // is rejected.
               const QJsonValue added = field(o, "added");
               if (added.isUndefined() || added.isNull())
                   return true;
               qint64 n = 0;
               if (!whole(o, "added", n))
                   return false;
               x.added = n;
               return true;
           });
    if (!ok)
        return std::nullopt;
    // The update time may be absent, but one that is not a number, or that ReferenceDate cannot
    // convert, rejects the catalog even though its lists were read.
    const QJsonValue updated = field(top, "updated");
    if (!updated.isUndefined() && !updated.isNull()) {
        if (!updated.isDouble())
            return std::nullopt;
        c.updated = ReferenceDate::fromSeconds(updated.toDouble());
        if (!c.updated)
            return std::nullopt;
    }
    return c;
}

// Empty lists and empty texts are written too, because fromFile refuses a missing key. Only a
// series' added and the top-level updated are left out when unset, the two fields fromFile lets be
// absent.
QByteArray toFile(const SectionCatalog &c)
{
    QJsonArray categories, live, movies, series;
    for (const Category &x : c.categories)
        categories.append(QJsonObject{{"id", x.id}, {"name", x.name}});
    for (const LiveChannel &x : c.live)
        live.append(QJsonObject{{"id", double(x.id)},
                                {"num", double(x.num)},
                                {"name", x.name.toString()},
                                {"icon", x.icon.toString()},
                                {"categoryId", x.categoryId.toString()},
                                {"epgId", x.epgId.toString()},
                                {"hasArchive", x.hasArchive}});
    for (const VodItem &x : c.movies)
        movies.append(QJsonObject{{"id", double(x.id)},
                                  {"name", x.name.toString()},
                                  {"icon", x.icon.toString()},
                                  {"categoryId", x.categoryId.toString()},
                                  {"rating", x.rating.toString()},
                                  {"ext", x.ext.toString()},
                                  {"added", double(x.added)}});
    for (const SeriesItem &x : c.series) {
        QJsonObject o{{"id", double(x.id)},   {"name", x.name.toString()},     {"cover", x.cover.toString()}, {"categoryId", x.categoryId.toString()},
                      {"rating", x.rating.toString()}, {"plot", x.plot.toString()},     {"year", x.year.toString()}};
        if (x.added)
            o.insert(QLatin1String("added"), double(*x.added));
        series.append(o);
    }
    QJsonObject top{{"categories", categories}, {"live", live}, {"movies", movies}, {"series", series}};
    if (c.updated)
        top.insert(QLatin1String("updated"), ReferenceDate::toSeconds(*c.updated));
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

} // namespace QtCatalog
