#include "sectioncatalog.h"

#include "jsondoc.h"
#include "prefs.h"
#include "savedaccount.h"

#include <QFile>
#include <cmath>
#include <simdjson.h>

QByteArray SectionCatalog::toFile() const
{
    QByteArray out;
    // Roughly what the records take as JSON, so the buffer grows once or twice at most.
    out.reserve(64 + categories.size() * 48 + live.size() * 200 + movies.size() * 220 + series.size() * 400);
    out += '{';
    JsonOut::appendKey(out, "categories");
    Category::writeList(out, categories);
    out += ',';
    JsonOut::appendKey(out, "live");
    LiveChannel::writeList(out, live);
    out += ',';
    JsonOut::appendKey(out, "movies");
    VodItem::writeList(out, movies);
    out += ',';
    JsonOut::appendKey(out, "series");
    SeriesItem::writeList(out, series);
    if (updated) {
        out += ',';
        JsonOut::appendKey(out, "updated");
        out += QByteArray::number(ReferenceDate::toSeconds(*updated), 'f', 3);
    }
    out += '}';
    return out;
}

std::optional<SectionCatalog> SectionCatalog::fromFile(QByteArray bytes)
{
    auto doc = JsonDoc::parse(std::move(bytes));
    if (!doc)
        return std::nullopt;
    simdjson::dom::object obj;
    if (doc->root().get_object().get(obj))
        return std::nullopt;
    simdjson::dom::element cats, live, movies, series;
    if (obj["categories"].get(cats) || obj["live"].get(live) || obj["movies"].get(movies)
        || obj["series"].get(series))
        return std::nullopt;
    SectionCatalog c;
    auto ca = Category::listFromJson(cats);
    auto li = LiveChannel::listFromJson(live);
    auto mo = VodItem::listFromJson(movies);
    auto se = SeriesItem::listFromJson(series);
    if (!ca || !li || !mo || !se)
        return std::nullopt;
    c.categories = std::move(*ca);
    c.live = std::move(*li);
    c.movies = std::move(*mo);
    c.series = std::move(*se);
    simdjson::dom::element upd;
    if (!obj["updated"].get(upd) && !upd.is_null()) {
        double secs = 0;
        if (upd.is_int64())
            secs = double(int64_t(upd));
        else if (upd.is_uint64())
            secs = double(uint64_t(upd));
        else if (upd.is_double())
            secs = double(upd);
        else
            return std::nullopt;
        c.updated = ReferenceDate::fromSeconds(secs);
        if (!c.updated)
            return std::nullopt;
    }
    return c;
}

namespace ContentCache {

QString path(const QString &dataDir, const QString &accountKey, Section section)
{
    return dataDir + QStringLiteral("/catalog_") + accountKey + QLatin1Char('_') + sectionName(section)
           + QStringLiteral(".json");
}

void removeAll(const QString &dataDir, const QString &accountKey)
{
    for (Section s : AllSections)
        QFile::remove(path(dataDir, accountKey, s));
}

} // namespace ContentCache

namespace AutoUpdate {

Mode mode(const Prefs &prefs)
{
    const QString v = prefs.string(QStringLiteral("lum.autoupd"), QString());
    if (v == QLatin1String("week"))
        return Mode::Week;
    if (v == QLatin1String("manual"))
        return Mode::Manual;
    return Mode::Day;
}

QString name(Mode m)
{
    switch (m) {
    case Mode::Day: return QStringLiteral("day");
    case Mode::Week: return QStringLiteral("week");
    case Mode::Manual: return QStringLiteral("manual");
    }
    return {};
}

void setMode(Prefs &prefs, Mode m)
{
    prefs.setString(QStringLiteral("lum.autoupd"), name(m));
}

std::optional<qint64> periodSecs(Mode m)
{
    switch (m) {
    case Mode::Day: return 86'400;
    case Mode::Week: return 604'800;
    case Mode::Manual: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace AutoUpdate
