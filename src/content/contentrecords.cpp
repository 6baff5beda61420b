#include "contentrecords.h"

#include "jsondoc.h"

#include <simdjson.h>

using simdjson::dom::element;
using simdjson::dom::object;

namespace {

// Strict field readers of the catalog file: the key must be there with
// exactly this JSON type.
bool getText(const object &o, std::string_view key, QString &out)
{
    std::string_view sv;
    if (o.at_key(key).get_string().get(sv) != simdjson::SUCCESS)
        return false;
    out = QString::fromUtf8(sv.data(), qsizetype(sv.size()));
    return true;
}

bool getInt(const object &o, std::string_view key, qint64 &out)
{
    int64_t v = 0;
    if (o.at_key(key).get_int64().get(v) != simdjson::SUCCESS)
        return false;
    out = v;
    return true;
}

bool getBool(const object &o, std::string_view key, bool &out)
{
    return o.at_key(key).get_bool().get(out) == simdjson::SUCCESS;
}

bool asObject(element v, object &o)
{
    return v.get_object().get(o) == simdjson::SUCCESS;
}

template <typename T>
std::optional<QList<T>> readList(element v)
{
    simdjson::dom::array arr;
    if (v.get_array().get(arr) != simdjson::SUCCESS)
        return std::nullopt;
    QList<T> out;
    out.reserve(qsizetype(arr.size()));
    for (element e : arr) {
        auto item = T::fromJson(e);
        if (!item)
            return std::nullopt;
        out.append(std::move(*item));
    }
    return out;
}

template <typename T>
void writeList(QByteArray &out, const QList<T> &list)
{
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

void textField(QByteArray &out, const char *key, const QString &value)
{
    out.append(',');
    JsonOut::appendKey(out, key);
    JsonOut::appendString(out, value);
}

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
    JsonOut::appendKey(out, "id");
    JsonOut::appendString(out, id);
    textField(out, "name", name);
    out.append('}');
}

std::optional<Category> Category::fromJson(element v)
{
    object o;
    Category c;
    if (!asObject(v, o) || !getText(o, "id", c.id) || !getText(o, "name", c.name))
        return std::nullopt;
    return c;
}

std::optional<QList<Category>> Category::listFromJson(element v) { return readList<Category>(v); }
void Category::writeList(QByteArray &out, const QList<Category> &list) { ::writeList(out, list); }

// ---- LiveChannel ------------------------------------------------------------

void LiveChannel::writeJson(QByteArray &out) const
{
    out.append('{');
    intField(out, "id", id, true);
    intField(out, "num", num);
    textField(out, "name", name);
    textField(out, "icon", icon);
    textField(out, "categoryId", categoryId);
    textField(out, "epgId", epgId);
    out.append(hasArchive ? ",\"hasArchive\":true}" : ",\"hasArchive\":false}");
}

std::optional<LiveChannel> LiveChannel::fromJson(element v)
{
    object o;
    LiveChannel c;
    if (!asObject(v, o) || !getInt(o, "id", c.id) || !getInt(o, "num", c.num)
        || !getText(o, "name", c.name) || !getText(o, "icon", c.icon)
        || !getText(o, "categoryId", c.categoryId) || !getText(o, "epgId", c.epgId)
        || !getBool(o, "hasArchive", c.hasArchive))
        return std::nullopt;
    return c;
}

std::optional<QList<LiveChannel>> LiveChannel::listFromJson(element v) { return readList<LiveChannel>(v); }
void LiveChannel::writeList(QByteArray &out, const QList<LiveChannel> &list) { ::writeList(out, list); }

// ---- VodItem ----------------------------------------------------------------

void VodItem::writeJson(QByteArray &out) const
{
    out.append('{');
    intField(out, "id", id, true);
    textField(out, "name", name);
    textField(out, "icon", icon);
    textField(out, "categoryId", categoryId);
    textField(out, "rating", rating);
    textField(out, "ext", ext);
    intField(out, "added", added);
    out.append('}');
}

std::optional<VodItem> VodItem::fromJson(element v)
{
    object o;
    VodItem c;
    if (!asObject(v, o) || !getInt(o, "id", c.id) || !getText(o, "name", c.name)
        || !getText(o, "icon", c.icon) || !getText(o, "categoryId", c.categoryId)
        || !getText(o, "rating", c.rating) || !getText(o, "ext", c.ext) || !getInt(o, "added", c.added))
        return std::nullopt;
    return c;
}

std::optional<QList<VodItem>> VodItem::listFromJson(element v) { return readList<VodItem>(v); }
void VodItem::writeList(QByteArray &out, const QList<VodItem> &list) { ::writeList(out, list); }

// ---- SeriesItem -------------------------------------------------------------

void SeriesItem::writeJson(QByteArray &out) const
{
    out.append('{');
    intField(out, "id", id, true);
    textField(out, "name", name);
    textField(out, "cover", cover);
    textField(out, "categoryId", categoryId);
    textField(out, "rating", rating);
    textField(out, "plot", plot);
    textField(out, "year", year);
    if (added)
        intField(out, "added", *added);
    out.append('}');
}

std::optional<SeriesItem> SeriesItem::fromJson(element v)
{
    object o;
    SeriesItem c;
    if (!asObject(v, o) || !getInt(o, "id", c.id) || !getText(o, "name", c.name)
        || !getText(o, "cover", c.cover) || !getText(o, "categoryId", c.categoryId)
        || !getText(o, "rating", c.rating) || !getText(o, "plot", c.plot) || !getText(o, "year", c.year))
        return std::nullopt;
    element added;
    if (o.at_key("added").get(added) == simdjson::SUCCESS && !added.is_null()) {
        int64_t n = 0;
        if (added.get_int64().get(n) != simdjson::SUCCESS)
            return std::nullopt;
        c.added = n;
    }
    return c;
}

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
    return qHashMulti(seed, c.id, c.title, c.start.toMSecsSinceEpoch(), c.end.toMSecsSinceEpoch());
}

size_t qHash(const Episode &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.id, c.season, c.number, c.title, c.ext, c.duration, c.plot);
}
