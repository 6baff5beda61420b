#include "sectioncatalog.h"

#include "jsondoc.h"
#include "prefs.h"
#include "recordlists.h"
#include "savedaccount.h"
#include "storage.h"
#include "textpack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <simdjson.h>

namespace {

// The catalog file's text into `out`, handed to `spill` whenever it has grown
// past `pieceBytes` between two records (spill empties `out`, or fails). The
// lists are written as each record type's writeList writes them.
template <typename T, typename Spill>
bool writeList(QByteArray &out, const QList<T> &list, qsizetype pieceBytes, Spill &spill)
{
    out += '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        list.at(i).writeJson(out);
        if (out.size() >= pieceBytes && !spill(out))
            return false;
    }
    out += ']';
    return true;
}

template <typename Spill>
bool writeText(const SectionCatalog &c, QByteArray &out, qsizetype pieceBytes, Spill &spill)
{
    out += '{';
    JsonOut::appendKey(out, "categories");
    if (!writeList(out, c.categories, pieceBytes, spill))
        return false;
    out += ',';
    JsonOut::appendKey(out, "live");
    if (!writeList(out, c.live, pieceBytes, spill))
        return false;
    out += ',';
    JsonOut::appendKey(out, "movies");
    if (!writeList(out, c.movies, pieceBytes, spill))
        return false;
    out += ',';
    JsonOut::appendKey(out, "series");
    if (!writeList(out, c.series, pieceBytes, spill))
        return false;
    if (c.updated) {
        out += ',';
        JsonOut::appendKey(out, "updated");
        out += QByteArray::number(ReferenceDate::toSeconds(*c.updated), 'f', 3);
    }
    out += '}';
    return true;
}

} // namespace

QByteArray SectionCatalog::toFile() const
{
    QByteArray out;
    // Roughly what the records take as JSON, so the buffer grows once or twice at most.
    out.reserve(64 + categories.size() * 48 + live.size() * 200 + movies.size() * 220 + series.size() * 400);
    const auto never = [](QByteArray &) { return true; };
    writeText(*this, out, std::numeric_limits<qsizetype>::max(), never);
    return out;
}

bool SectionCatalog::save(const QString &path) const
{
    // Pieces small enough to stay in the processor's caches between being
    // made and being copied to the file: made whole, a large catalog's text
    // was fresh memory written once and read once, and a 400,000-movie save
    // cost four to six times as much a movie as a 10,000-movie one.
    static constexpr qsizetype kPieceBytes = 128 * 1024;
    Storage::AtomicWriter file(path);
    QByteArray out;
    out.reserve(kPieceBytes + 4096);
    auto spill = [&](QByteArray &piece) {
        const bool ok = file.write(piece);
        piece.truncate(0); // keeps its room
        return ok;
    };
    return writeText(*this, out, kPieceBytes, spill) && file.write(out) && file.commit();
}

namespace {

// "updated": seconds since the reference date, or null. False for any other value.
bool readUpdated(simdjson::dom::element upd, SectionCatalog &c)
{
    if (upd.is_null())
        return true;
    double secs = 0;
    if (upd.is_int64())
        secs = double(int64_t(upd));
    else if (upd.is_uint64())
        secs = double(uint64_t(upd));
    else if (upd.is_double())
        secs = double(upd);
    else
        return false;
    c.updated = ReferenceDate::fromSeconds(secs);
    return c.updated.has_value();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

enum class Outcome { read, bad, unsure };

// One of the four lists, slice by slice, each slice's records read straight
// into the list, their texts shared across the whole list. The list is sized
// from the first slice, taking the rest of the file for more of the same
// (true of the files written here, where one list holds nearly all of it),
// so that it does not grow by copies; room left over at the end is given
// back.
template <typename T>
JsonDoc::SliceResult readList(QByteArray &bytes, qsizetype open, qsizetype &close, QList<T> &out)
{
    bool first = true;
    const qsizetype size = bytes.size();
    ListBuilder<T> list;
    TextPack pack;
    const auto result =
        JsonDoc::forEachSliceAt(bytes, open, close, [&](simdjson::dom::element arr, qsizetype end, bool last) {
            if (first) {
                simdjson::dom::array elements;
                const size_t count = arr.get_array().get(elements) == simdjson::SUCCESS ? elements.size() : 0;
                const double perByte = double(count) / double(qMax<qsizetype>(1, end - open));
                list.reserve(last ? qsizetype(count)
                                 : JsonDoc::listReserve(perByte * double(size - open) * 1.02 + 16, size - open,
                                                        qsizetype(sizeof(T))));
            }
            first = false;
            return appendRecords(arr, list, pack);
        });
    out = list.take();
    return result;
}

// The file as this program writes it, read list by list and each list slice
// by slice: a 100,000-movie file never has to be parsed whole, which would
// take about 2.4 times its size on top of the records. Any other shape
// (unknown or repeated keys, escapes in keys, a list that does not slice)
// is `unsure`, and the caller reads the whole document instead; `bad` when
// an element of a list does not read, which fails the file in any case.
Outcome readSliced(QByteArray &bytes, SectionCatalog &c)
{
    static constexpr std::array<std::string_view, 4> lists{"categories", "live", "movies", "series"};
    std::array<bool, 4> seen{};
    bool seenUpdated = false;
    const qsizetype size = bytes.size();
    const auto skip = [&](qsizetype i) {
        while (i < size && isBlank(bytes.at(i)))
            ++i;
        return i;
    };
    qsizetype i = skip(0);
    if (i >= size || bytes.at(i) != '{')
        return Outcome::unsure;
    i = skip(i + 1);
    for (;;) {
        if (i >= size || bytes.at(i) != '"')
            return Outcome::unsure;
        const qsizetype keyEnd = bytes.indexOf('"', i + 1);
        if (keyEnd < 0)
            return Outcome::unsure;
        const std::string_view key(bytes.constData() + i + 1, size_t(keyEnd - i - 1));
        if (key.find('\\') != std::string_view::npos)
            return Outcome::unsure;
        i = skip(keyEnd + 1);
        if (i >= size || bytes.at(i) != ':')
            return Outcome::unsure;
        i = skip(i + 1);
        if (i >= size)
            return Outcome::unsure;

        const auto list = std::find(lists.begin(), lists.end(), key);
        if (list != lists.end()) {
            const size_t n = size_t(list - lists.begin());
            if (seen[n] || bytes.at(i) != '[')
                return Outcome::unsure;
            seen[n] = true;
            qsizetype close = -1;
            JsonDoc::SliceResult r = JsonDoc::SliceResult::unreadable;
            switch (n) {
            case 0: r = readList(bytes, i, close, c.categories); break;
            case 1: r = readList(bytes, i, close, c.live); break;
            case 2: r = readList(bytes, i, close, c.movies); break;
            case 3: r = readList(bytes, i, close, c.series); break;
            }
            if (r == JsonDoc::SliceResult::stopped)
                return Outcome::bad;
            if (r != JsonDoc::SliceResult::read)
                return Outcome::unsure;
            i = close + 1;
        } else if (key == "updated" && !seenUpdated) {
            seenUpdated = true;
            qsizetype end = i;
            while (end < size && !isBlank(bytes.at(end)) && bytes.at(end) != ',' && bytes.at(end) != '}')
                ++end;
            auto value = JsonDoc::parseExact(bytes.mid(i, end - i));
            if (!value || !readUpdated(value->root(), c))
                return Outcome::unsure;
            i = end;
        } else {
            return Outcome::unsure;
        }

        i = skip(i);
        if (i < size && bytes.at(i) == ',') {
            i = skip(i + 1);
            continue;
        }
        if (i < size && bytes.at(i) == '}')
            break;
        return Outcome::unsure;
    }
    if (skip(i + 1) != size || std::find(seen.begin(), seen.end(), false) != seen.end())
        return Outcome::unsure;
    return Outcome::read;
}

} // namespace

std::optional<SectionCatalog> SectionCatalog::fromFile(QByteArray bytes)
{
    JsonDoc::dropByteOrderMark(bytes); // a file saved again by an editor that adds one
    {
        SectionCatalog c;
        switch (readSliced(bytes, c)) {
        case Outcome::read: return c;
        case Outcome::bad: return std::nullopt;
        case Outcome::unsure: break;
        }
    }
    auto doc = JsonDoc::parseExact(std::move(bytes)); // its one mark is gone already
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
    if (!obj["updated"].get(upd) && !readUpdated(upd, c))
        return std::nullopt;
    return c;
}

namespace ContentCache {

QString path(const QString &dataDir, const QString &accountKey, Section section)
{
    return catalogFilePath(dataDir, accountKey, sectionName(section));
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
