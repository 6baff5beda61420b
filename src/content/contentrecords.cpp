/*
 * Reads catalog records from parsed JSON, writes them back under the same keys and hashes them.
 * Picked gathers an object's wanted fields in one pass, and a readRecord() overload for each
 * record type takes them by position. A list reads its records through one TextPack and fails as a
 * whole on the first bad one; a single record is read without a pack. The writers build each
 * object by hand, so the order of their calls sets the commas.
 */
#include "contentrecords.h"

#include "jsondoc.h"
#include "objectfields.h"
#include "recordlists.h"
#include "textpack.h"

#include <QStringDecoder>
#include <array>
#include <cstring>
#include <simdjson.h>
#include <vector>

using simdjson::dom::element;
using simdjson::dom::object;

namespace {

// The wanted fields of one object of the catalog file, in one pass over its
// keys. Reading is strict: a missing key or a value of another JSON type
// fails the record.
template <size_t N>
class Picked
{
public:
    // An index `i` in the methods below is a key's position in `keys`. Reordering a reader's
    // KeySet without changing its indexes would put values into the wrong fields.
    Picked(const object &o, const KeySet<N> &keys) { pickFields(o, keys, m_value, m_found); }

    bool has(size_t i) const { return m_found[i]; }
    // Ask has(i) first: the slot of a missing key holds only a default element.
    element value(size_t i) const { return m_value[i]; }
    // The view points into the parsed document, so the readers below copy the text out before the
    // document can go.
    bool view(size_t i, std::string_view &out) const
    {
        return m_found[i] && m_value[i].get_string().get(out) == simdjson::SUCCESS;
    }
    bool text(size_t i, QString &out) const
    {
        std::string_view sv;
        if (!view(i, sv))
            return false;
        out = TextPack::fromUtf8(sv);
        return true;
    }
    bool text(size_t i, CompactText &out, TextPack *ctx) const
    {
        std::string_view sv;
        if (!view(i, sv))
            return false;
        out = ctx ? ctx->text(sv) : CompactText::fromUtf8(sv);
        return true;
    }
    // For values that tend to repeat from record to record, such as a category id, a rating or a
    // file extension. Without a pack the text is stored by itself.
    bool pooled(size_t i, CompactText &out, TextPack *ctx) const
    {
        std::string_view sv;
        if (!view(i, sv))
            return false;
        out = ctx ? ctx->pooledText(sv) : CompactText::fromUtf8(sv);
        return true;
    }
    bool picture(size_t i, PictureAddress &out, TextPack *ctx) const
    {
        std::string_view sv;
        if (!view(i, sv))
            return false;
        out = ctx ? ctx->picture(sv) : PictureAddress::fromUtf8(sv);
        return true;
    }
    // The QString form of the same; with no pack it is a plain text().
    bool pooled(size_t i, QString &out, TextPack *ctx) const
    {
        if (!ctx)
            return text(i, out);
        std::string_view sv;
        if (!view(i, sv))
            return false;
        out = ctx->pooled(sv);
        return true;
    }
    bool integer(size_t i, qint64 &out) const
    {
        // Only a JSON integer passes: "5" in quotes and 5.0 both fail. The local is needed because
        // int64_t and qint64 can be different types of the same width, and it leaves `out`
        // untouched on failure.
        int64_t v = 0;
        if (!m_found[i] || m_value[i].get_int64().get(v) != simdjson::SUCCESS)
            return false;
        out = v;
        return true;
    }
    bool boolean(size_t i, bool &out) const
    {
        // Only true and false pass; 1 or "true" fails the record.
        return m_found[i] && m_value[i].get_bool().get(out) == simdjson::SUCCESS;
    }

private:
    std::array<element, N> m_value{};
    std::array<bool, N> m_found{};
};

bool asObject(element v, object &o)
{
    return v.get_object().get(o) == simdjson::SUCCESS;
}

// ---- strict record readers ----------------------------------------------------

// Each reads one record's fields; with a context (a long list) the texts are
// shared as described there.
bool readRecord(const object &o, Category &c, TextPack *ctx)
{
    static constexpr KeySet<2> keys{{"id", "name"}};
    const Picked<2> f(o, keys);
    return f.pooled(0, c.id, ctx) && f.text(1, c.name);
}

bool readRecord(const object &o, LiveChannel &c, TextPack *ctx)
{
    static constexpr KeySet<7> keys{{"id", "num", "name", "icon", "categoryId", "epgId", "hasArchive"}};
    const Picked<7> f(o, keys);
    // The fields are not taken in key order: 5 is epgId, 3 the icon. The chain stops at the first
    // failure and leaves the record half filled, so callers must discard it when this returns
    // false.
    return f.integer(0, c.id) && f.integer(1, c.num) && f.text(2, c.name, ctx) && f.text(5, c.epgId, ctx)
           && f.picture(3, c.icon, ctx) && f.pooled(4, c.categoryId, ctx) && f.boolean(6, c.hasArchive);
}

bool readRecord(const object &o, VodItem &c, TextPack *ctx)
{
    static constexpr KeySet<7> keys{{"id", "name", "icon", "categoryId", "rating", "ext", "added"}};
    const Picked<7> f(o, keys);
    // Here `added` is required, while a series may lack it.
    return f.integer(0, c.id) && f.text(1, c.name, ctx) && f.picture(2, c.icon, ctx) && f.pooled(3, c.categoryId, ctx)
           && f.pooled(4, c.rating, ctx) && f.pooled(5, c.ext, ctx) && f.integer(6, c.added);
}

bool readRecord(const object &o, SeriesItem &c, TextPack *ctx)
{
    static constexpr KeySet<8> keys{{"id", "name", "cover", "categoryId", "rating", "plot", "year", "added"}};
    const Picked<8> f(o, keys);
    if (!f.integer(0, c.id) || !f.text(1, c.name, ctx) || !f.text(5, c.plot, ctx) || !f.picture(2, c.cover, ctx)
        || !f.pooled(3, c.categoryId, ctx) || !f.pooled(4, c.rating, ctx) || !f.pooled(6, c.year, ctx))
        return false;
    // `added` may be missing or null.
    if (f.has(7) && !f.value(7).is_null()) {
        // A value of the wrong type, such as a number in quotes, fails the record instead of
        // counting as absent. `added` is set only after the read succeeds.
        qint64 n = 0;
        if (!f.integer(7, n))
            return false;
        c.added = n;
    }
    return true;
}

} // namespace

// Stops at the first bad element but keeps the records read before it: good, good, bad returns
// false with two records added to `out`. A caller that wants all or nothing must drop the list
// itself, as readList() does.
template <typename T>
bool appendRecords(element array, ListBuilder<T> &out, TextPack &pack)
{
    simdjson::dom::array arr;
    if (array.get_array().get(arr) != simdjson::SUCCESS)
        return false;
    for (element e : arr) {
        object o;
        if (!asObject(e, o))
            return false;
        // Read in place, at the list's end, rather than moved there.
        if (!readRecord(o, out.append(), &pack)) {
            // The record was appended before it was read, so the half-filled one is taken off
            // again. An element that is no object fails earlier, with nothing appended.
            out.removeLast();
            return false;
        }
    }
    return true;
}

// The template's body is only in this source file, so other files can link just the types named
// here. A new record type needs its own line as well as a readRecord() overload.
template bool appendRecords(element, ListBuilder<Category> &, TextPack &);
template bool appendRecords(element, ListBuilder<LiveChannel> &, TextPack &);
template bool appendRecords(element, ListBuilder<VodItem> &, TextPack &);
template bool appendRecords(element, ListBuilder<SeriesItem> &, TextPack &);

namespace {

template <typename T>
std::optional<T> readOne(element v)
{
    object o;
    T c;
    if (!asObject(v, o) || !readRecord(o, c, nullptr))
        return std::nullopt;
    return c;
}

template <typename T>
std::optional<QList<T>> readList(element v)
{
    simdjson::dom::array arr;
    if (v.get_array().get(arr) != simdjson::SUCCESS)
        return std::nullopt;
    ListBuilder<T> out;
    // An estimate, not a guaranteed count: simdjson reports at most 0xFFFFFF elements for an
    // array.
    out.reserve(qsizetype(arr.size()));
    // One pack for each list, so texts are pooled within the list and not between lists.
    TextPack ctx;
    if (!appendRecords(v, out, ctx))
        return std::nullopt;
    return out.take();
}

template <typename T>
void writeList(QByteArray &out, const QList<T> &list)
{
    // An empty list comes out as "[]"; the comma goes before each item but the first.
    out.append('[');
    bool first = true;
    for (const T &item : list) {
        if (!first)
            out.append(',');
        first = false;
        item.writeJson(out);
    }
    out.append(']');
}

// Starts with a comma, as the overload below and pictureField() do, so none of them can write an
// object's first field.
void textField(QByteArray &out, const char *key, const QString &value)
{
    out.append(',');
    JsonOut::appendKey(out, key);
    JsonOut::appendString(out, value);
}

// Passes the stored UTF-8 on directly, without a detour through QString.
void textField(QByteArray &out, const char *key, const CompactText &value)
{
    out.append(',');
    JsonOut::appendKey(out, key);
    JsonOut::appendUtf8String(out, value.utf8(), {});
}

void pictureField(QByteArray &out, const char *key, const PictureAddress &value)
{
    out.append(',');
    JsonOut::appendKey(out, key);
    // Nothing else follows the key, so appendJson() has to supply the complete JSON value.
    value.appendJson(out);
}

// Pass `first` for the field right after the opening brace; it leaves out the comma.
void intField(QByteArray &out, const char *key, qint64 value, bool first = false)
{
    if (!first)
        out.append(',');
    JsonOut::appendKey(out, key);
    JsonOut::appendInt(out, value);
}

} // namespace

// ---- Category ---------------------------------------------------------------

void Category::writeJson(QByteArray &out) const
{
    out.append('{');
    // The id is a text here, so the first field is written by hand instead of through intField().
    // The result looks like {"id":"7","name":"News"}.
    JsonOut::appendKey(out, "id");
    JsonOut::appendString(out, id);
    textField(out, "name", name);
    out.append('}');
}

std::optional<Category> Category::fromJson(element v) { return readOne<Category>(v); }

std::optional<QList<Category>> Category::listFromJson(element v) { return readList<Category>(v); }
// The leading :: is needed. Inside the class a plain writeList names this very function, which
// would then call itself without end. The other record types do the same.
void Category::writeList(QByteArray &out, const QList<Category> &list) { ::writeList(out, list); }

// ---- LiveChannel ------------------------------------------------------------

void LiveChannel::writeJson(QByteArray &out) const
{
    out.append('{');
    intField(out, "id", id, true);
    intField(out, "num", num);
    textField(out, "name", name);
    pictureField(out, "icon", icon);
    textField(out, "categoryId", categoryId);
    textField(out, "epgId", epgId);
    // Both literals carry the closing brace, so a field added later must go before this line.
    out.append(hasArchive ? ",\"hasArchive\":true}" : ",\"hasArchive\":false}");
}

std::optional<LiveChannel> LiveChannel::fromJson(element v) { return readOne<LiveChannel>(v); }

std::optional<QList<LiveChannel>> LiveChannel::listFromJson(element v) { return readList<LiveChannel>(v); }
void LiveChannel::writeList(QByteArray &out, const QList<LiveChannel> &list) { ::writeList(out, list); }

// ---- VodItem ----------------------------------------------------------------

void VodItem::writeJson(QByteArray &out) const
{
    out.append('{');
    intField(out, "id", id, true);
    textField(out, "name", name);
    pictureField(out, "icon", icon);
    textField(out, "categoryId", categoryId);
    textField(out, "rating", rating);
    textField(out, "ext", ext);
    intField(out, "added", added);
    out.append('}');
}

std::optional<VodItem> VodItem::fromJson(element v) { return readOne<VodItem>(v); }

std::optional<QList<VodItem>> VodItem::listFromJson(element v) { return readList<VodItem>(v); }
void VodItem::writeList(QByteArray &out, const QList<VodItem> &list) { ::writeList(out, list); }

// ---- SeriesItem -------------------------------------------------------------

void SeriesItem::writeJson(QByteArray &out) const
{
    out.append('{');
    intField(out, "id", id, true);
    textField(out, "name", name);
    pictureField(out, "cover", cover);
    textField(out, "categoryId", categoryId);
    textField(out, "rating", rating);
    textField(out, "plot", plot);
    textField(out, "year", year);
    // An absent value is left out altogether and reads back as absent, so it stays distinct from a
    // stored 0.
    if (added)
        intField(out, "added", *added);
    out.append('}');
}

std::optional<SeriesItem> SeriesItem::fromJson(element v) { return readOne<SeriesItem>(v); }

std::optional<QList<SeriesItem>> SeriesItem::listFromJson(element v) { return readList<SeriesItem>(v); }
void SeriesItem::writeList(QByteArray &out, const QList<SeriesItem> &list) { ::writeList(out, list); }

// ---- hashes -----------------------------------------------------------------

size_t qHash(const Credentials &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.username, c.password);
}

size_t qHash(const Category &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.id, c.name);
}

size_t qHash(const LiveChannel &c, size_t seed) noexcept
{
    // Text fields held as CompactText hash by content, so a channel read alone and the same one
    // read in a list agree on them.
    return qHashMulti(seed, c.id, c.num, c.name, c.icon, c.categoryId, c.epgId, c.hasArchive);
}

size_t qHash(const VodItem &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.id, c.name, c.icon, c.categoryId, c.rating, c.ext, c.added);
}

size_t qHash(const SeriesItem &c, size_t seed) noexcept
{
    // An absent `added` hashes apart from every present value, 0 included.
    return qHashMulti(seed, c.id, c.name, c.cover, c.categoryId, c.rating, c.plot, c.year,
                      c.added.has_value(), c.added.value_or(0));
}

size_t qHash(const EpgEntry &c, size_t seed) noexcept
{
    // Times count as milliseconds since the epoch, so one instant given in two time zones hashes
    // alike.
    return qHashMulti(seed, c.id, c.title, c.start.toMSecsSinceEpoch(), c.end.toMSecsSinceEpoch());
}

size_t qHash(const Episode &c, size_t seed) noexcept
{
    // Hash only fields that equality compares too; one that is hashed but not compared would let
    // equal episodes hash apart and be missed in a QHash or QSet.
    return qHashMulti(seed, c.id, c.season, c.number, c.title, c.ext, c.duration, c.plot);
}
