// Tolerant readers of the player API's answers. Servers differ: ids and
// numbers come as texts or numbers, keys go missing, values are null, and a
// series' episodes come in two shapes. Nothing here fails on a field.
#include "xtreamclient.h"

#include "listbuilder.h"
#include "objectfields.h"
#include "textpack.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <simdjson.h>

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

namespace {

// Exactly representable as a double, unlike the largest qint64 (2^63 - 1), which would round up to
// this value. Range checks therefore use >= at the top.
constexpr double kInt64Limit = 9223372036854775808.0; // 2^63
// The largest second QDateTime and the screens can take (9999-12-31).
constexpr qint64 kMaxSecs = 253402300799;

QString fromView(std::string_view sv)
{
    return QString::fromUtf8(sv.data(), qsizetype(sv.size()));
}

// Cuts towards zero, so 3.9 gives 3 and -3.9 gives -3. NaN, infinities and values outside 64 bits
// give 0.
qint64 fromDouble(double d)
{
    // The test must come before the cast: converting an out-of-range double to an integer is
    // undefined. -2^63 itself passes, because it is the smallest qint64.
    if (!std::isfinite(d) || d >= kInt64Limit || d < -kInt64Limit)
        return 0;
    return qint64(std::trunc(d));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Sign, digits, optional fraction, optional exponent: nothing else, no blanks.
bool looksLikeFloat(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "-"
    // do not.
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exp = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++exp;
        // An exponent sign or letter without digits ("1e", "1e+") makes the whole text unreadable.
        if (exp == 0)
            return false;
    }
    // Anything left over, such as the "abc" of "12abc", rejects the text.
    return i == s.size();
}

// A decimal integer with an optional sign that fits in 64 bits.
std::optional<qint64> decimalInt(std::string_view s)
{
    size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        i = 1;
    }
    // Catches both the empty text and a lone sign.
    if (i == s.size())
        return std::nullopt;
    for (size_t j = i; j < s.size(); ++j)
        if (!isDigit(s[j]))
            return std::nullopt;
    uint64_t mag = 0;
    auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), mag);
    // A magnitude beyond unsigned 64 bits is reported here; the narrower signed limits are tested
    // below.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    if (negative) {
        // The negative side reaches one further than the positive: "-9223372036854775808" is
        // accepted. The subtraction is done unsigned, where it wraps to the right bit pattern,
        // since negating that magnitude as a signed number would overflow.
        if (mag > uint64_t(1) << 63)
            return std::nullopt;
        return qint64(0 - mag);
    }
    if (mag > uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(mag);
}

// Tries an exact integer first, so that long ids do not lose digits in a double, then a decimal
// number cut towards zero. "42" gives 42, "12.9" gives 12, "1e3" gives 1000; "" and "12abc" give
// 0.
qint64 intFromText(std::string_view s)
{
    if (auto v = decimalInt(s))
        return *v;
    // Keeps out "inf" and "nan", which from_chars would accept. Passing also means the text is not
    // empty, so s[0] below can be read.
    if (!looksLikeFloat(s))
        return 0;
    // from_chars takes no leading plus, so the sign is skipped here and applied to the result.
    size_t i = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    double d = 0;
    auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), d);
    if (ec != std::errc() || end != s.data() + s.size())
        return 0; // out of range (1e400) or a form from_chars refuses
    return fromDouble(negative ? -d : d);
}

// A text field of an answer: a string as it is, any other value in its text
// form. Values that repeat across a long list (category ids, extensions,
// ratings, as texts or as numbers) are shared through the pack.
QString pooledText(element v, TextPack &pack)
{
    const auto make = [v] { return XtreamClient::strValue(v); };
    switch (v.type()) {
    case element_type::STRING: return pack.pooled(v.get_string().value_unsafe());
    // The first argument is a different number for each kind of value, because equal bits can mean
    // different texts: the integer 4607182418800017408 has the bit pattern of the double 1.0.
    case element_type::INT64: return pack.pooledValue(1, quint64(int64_t(v.get_int64().value_unsafe())), make);
    case element_type::UINT64: return pack.pooledValue(2, uint64_t(v.get_uint64().value_unsafe()), make);
    case element_type::DOUBLE:
        // Keyed by the exact bits of the double, so no rounding can merge two different numbers.
        return pack.pooledValue(3, std::bit_cast<quint64>(double(v.get_double().value_unsafe())), make);
    case element_type::BOOL: return pack.pooledValue(4, v.get_bool().value_unsafe() ? 1 : 0, make);
    // Null, arrays and objects come here and give the empty text.
    default: return make();
    }
}

// The same for a record's repeating text.
CompactText pooledCompact(element v, TextPack &pack)
{
    const auto make = [v] { return CompactText(XtreamClient::strValue(v)); };
    switch (v.type()) {
    case element_type::STRING: return pack.pooledText(v.get_string().value_unsafe());
    case element_type::INT64: return pack.pooledTextValue(1, quint64(int64_t(v.get_int64().value_unsafe())), make);
    case element_type::UINT64: return pack.pooledTextValue(2, uint64_t(v.get_uint64().value_unsafe()), make);
    case element_type::DOUBLE:
        return pack.pooledTextValue(3, std::bit_cast<quint64>(double(v.get_double().value_unsafe())), make);
    case element_type::BOOL: return pack.pooledTextValue(4, v.get_bool().value_unsafe() ? 1 : 0, make);
    default: return make();
    }
}

// The first value of each wanted key of an object.
template <size_t N>
struct Fields
{
    // An entry of value may be read only where found is true at the same index; the accessors
    // below test that first.
    std::array<element, N> value{};
    std::array<bool, N> found{};

    // The index passed to the accessors is the key's position in the KeySet, so reordering a key
    // list means renumbering the calls that use it.
    Fields(const object &o, const KeySet<N> &keys) { pickFields(o, keys, value, found); }
    QString text(size_t i) const { return found[i] ? XtreamClient::strValue(value[i]) : QString(); }
    QString text(size_t i, TextPack &pack) const { return found[i] ? pooledText(value[i], pack) : QString(); }
    qint64 number(size_t i) const { return found[i] ? XtreamClient::intValue(value[i]) : 0; }
    PictureAddress picture(size_t i, TextPack &pack) const
    {
        std::string_view sv;
        if (found[i] && value[i].get_string().get(sv) == simdjson::SUCCESS)
            return pack.picture(sv);
        return PictureAddress(text(i)); // a number or null in its text form
    }
    // A record's own text: a string as it is, any other value in its text form.
    CompactText own(size_t i, TextPack &pack) const
    {
        std::string_view sv;
        if (found[i] && value[i].get_string().get(sv) == simdjson::SUCCESS)
            return pack.text(sv);
        return CompactText(text(i));
    }
    // For values that many records repeat, such as category ids and ratings; own() is for names
    // and plots, which mostly differ.
    CompactText shared(size_t i, TextPack &pack) const
    {
        return found[i] ? pooledCompact(value[i], pack) : CompactText();
    }
};

// A list answer: an array of objects, read entry by entry. Nothing when the
// top level is not an array, when an element is not an object, or when a
// non-empty list gives no entry at all (an answer of the wrong shape must
// not pass for an empty catalog).
template <typename T, typename Read>
class ListReader
{
public:
    // The read function gets one object, the output list and the pack. It appends a record, or
    // returns without appending to skip the entry.
    explicit ListReader(Read read) : m_read(read) {}

    // The elements of one array (the whole list, or one slice of it).
    bool add(const array &arr)
    {
        for (element e : arr) {
            // Counts elements seen, not records kept; result() needs the difference.
            ++m_count;
            object o;
            // Records of earlier elements stay in m_out after a failure, so the caller must not go
            // on to result().
            if (e.get_object().get(o) != simdjson::SUCCESS)
                return false;
            m_read(o, m_out, m_pack);
        }
        return true;
    }
    void reserve(double estimate, qsizetype bodyBytes)
    {
        m_out.reserve(JsonDoc::listReserve(estimate, bodyBytes, qsizetype(sizeof(T))));
    }
    void reset()
    {
        // Records and count are cleared together because result() compares them.
        m_out.clear();
        m_count = 0;
    }
    std::optional<QList<T>> result()
    {
        // [] has a count of 0 and gives an empty list; three entries that all have id 0 give a
        // count of 3 with no records, hence nothing.
        if (m_count > 0 && m_out.size() == 0)
            return std::nullopt;
        return m_out.take(); // without the room an estimate left unused
    }

private:
    Read m_read;
    TextPack m_pack; // keeps its own copies: lives across slices
    ListBuilder<T> m_out;
    qsizetype m_count = 0;
};

// Reads a list from an already parsed document. The parse functions use it directly, and
// readListBody falls back on it.
template <typename T, typename Read>
std::optional<QList<T>> readList(element root, Read read)
{
    array arr;
    if (root.get_array().get(arr) != simdjson::SUCCESS)
        return std::nullopt;
    ListReader<T, Read> reader(read);
    // The element count is at hand here, so it needs no margin. The size of the body is not, so a
    // huge figure goes in its place.
    reader.reserve(double(arr.size()), std::numeric_limits<qsizetype>::max() / 4);
    if (!reader.add(arr))
        return std::nullopt;
    return reader.result();
}

// A list answer straight from its bytes: slice by slice when it can, so that
// a 100,000-entry answer never has to be parsed whole; else whole.
template <typename T, typename Read>
std::optional<QList<T>> readListBody(QByteArray body, Read read)
{
    ListReader<T, Read> reader(read);
    bool first = true;
    const auto slice = [&](const array &arr, double done) {
        if (first) {
            // Room for the whole list, judged from the first slice, so the
            // list does not grow by copies.
            first = false;
            // Scales the first slice up to the whole body, with 2% and 16 entries to spare: 1,000
            // entries at done = 0.1 give 1000 / 0.1 * 1.02 + 16 = 10,216. The lower bound on done
            // prevents a division by zero.
            reader.reserve(double(arr.size()) / qMax(done, 1e-6) * 1.02 + 16, body.size());
        }
        return reader.add(arr);
    };
    // Only an unreadable result goes on to the whole parse. A stopped one is final, as the same
    // element would fail there too.
    switch (JsonDoc::forEachSlice(body, slice)) {
    case JsonDoc::SliceResult::read: return reader.result();
    case JsonDoc::SliceResult::stopped: return std::nullopt; // an element that is not an object
    case JsonDoc::SliceResult::unreadable: reader.reset(); break;
    }
    // The body is given away only now, because the slices above still needed it.
    const auto doc = JsonDoc::parse(std::move(body));
    if (!doc)
        return std::nullopt;
    // Starts again with a new reader, so entries already read from slices cannot appear twice.
    return readList<T>(doc->root(), read);
}

// A missing key, a null and a value of another type all give false; simdjson carries the lookup
// error through to get().
bool objectAt(const object &o, std::string_view key, object &out)
{
    return o.at_key(key).get_object().get(out) == simdjson::SUCCESS;
}

// Every element an object.
bool isListOfObjects(element v, array &out)
{
    // Checks the whole array before the caller touches any of it, which is what lets callers use
    // value_unsafe() on the elements afterwards.
    if (v.get_array().get(out) != simdjson::SUCCESS)
        return false;
    for (element e : out)
        if (!e.is_object())
            return false;
    return true;
}

// A season key: optional sign and digits; anything else counts as season 1.
qint64 seasonKey(std::string_view key)
{
    // "2" gives 2 and "-1" gives -1, while "Specials" or a number too long for 64 bits gives 1.
    auto v = decimalInt(key);
    return v ? *v : 1;
}

QDateTime fromSecs(qint64 secs)
{
    // Clamped on both sides, so an absurd timestamp still gives a date that can be shown.
    return QDateTime::fromSecsSinceEpoch(qBound<qint64>(-kMaxSecs, secs, kMaxSecs), Qt::UTC);
}

} // namespace

// ---- single values ----------------------------------------------------------

QString XtreamClient::strValue(element v)
{
    switch (v.type()) {
    case element_type::STRING: {
        return fromView(v.get_string().value_unsafe());
    }
    case element_type::INT64: return QString::number(int64_t(v.get_int64().value_unsafe()));
    // simdjson uses this type only for integers above the signed range, so their digits survive as
    // text although intValue() gives 0 for them.
    case element_type::UINT64: return QString::number(uint64_t(v.get_uint64().value_unsafe()));
    case element_type::DOUBLE: {
        const double d = v.get_double().value_unsafe();
        // Below 2^53 a whole double is exact as an integer and is written without point or
        // exponent: 7.0 becomes "7" and 1e6 becomes "1000000". Others take the shortest form that
        // reads back the same, such as "7.5".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case element_type::BOOL: return v.get_bool().value_unsafe() ? QStringLiteral("1") : QStringLiteral("0");
    default: return {};
    }
}

// The counterpart of strValue(): texts are parsed by intFromText(), and null, arrays and objects
// give 0. A result of 0 thus does not tell an unreadable value from a real zero.
qint64 XtreamClient::intValue(element v)
{
    switch (v.type()) {
    case element_type::INT64: return v.get_int64().value_unsafe();
    case element_type::UINT64: return 0; // beyond the signed range
    case element_type::DOUBLE: return fromDouble(v.get_double().value_unsafe());
    case element_type::BOOL: return v.get_bool().value_unsafe() ? 1 : 0;
    case element_type::STRING: {
        return intFromText(v.get_string().value_unsafe());
    }
    default: return 0;
    }
}

QString XtreamClient::str(const object &obj, std::string_view key)
{
    element v;
    if (obj.at_key(key).get(v) != simdjson::SUCCESS)
        return {};
    return strValue(v);
}

qint64 XtreamClient::integer(const object &obj, std::string_view key)
{
    element v;
    if (obj.at_key(key).get(v) != simdjson::SUCCESS)
        return 0;
    return intValue(v);
}

QString XtreamClient::firstChars(const QString &text, int n)
{
    // Sizes count UTF-16 units, and a character takes at least one, so a text this short cannot
    // hold more than n characters.
    if (text.size() <= n)
        return text;
    // Plain ASCII (no CR, which pairs with LF): one character per code unit.
    bool ascii = true;
    // Looks at n + 1 units, because the unit after the cut may be a combining mark that belongs to
    // the last character kept. With "abcd" followed by U+0301 and n = 4, the mark ends the
    // shortcut and the finder keeps all five units.
    for (int i = 0; i <= n && ascii; ++i) {
        const char16_t c = text.at(i).unicode();
        ascii = c < 0x80 && c != '\r';
    }
    if (ascii)
        return text.left(n);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype pos = 0;
    for (int i = 0; i < n; ++i) {
        pos = finder.toNextBoundary();
        // The text has more than n units but fewer than n characters, so it is returned whole.
        if (pos < 0)
            return text;
    }
    return text.left(pos);
}

QString XtreamClient::decodeTitle(const QString &text)
{
    // Standard alphabet, padded to a multiple of four, nothing else.
    if (text.size() % 4 != 0)
        return text;
    // At most two padding signs are set aside; a third falls into the loop below and is refused
    // like any other foreign character.
    qsizetype pad = 0;
    if (text.endsWith(QLatin1String("==")))
        pad = 2;
    else if (text.endsWith(QLatin1Char('=')))
        pad = 1;
    // Has to precede toLatin1(), which would replace characters it cannot represent. After this
    // check the conversion loses nothing.
    for (qsizetype i = 0; i < text.size() - pad; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                        || c == '/';
        if (!ok)
            return text;
    }
    const auto bytes = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return text;
    // Stateless makes a UTF-8 sequence cut off at the end count as an error instead of being held
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(*bytes);
    // Decides the case of plain titles that happen to look like base64. "News" decodes to the
    // bytes 35 EC 2C, which are not UTF-8, so it stays "News"; "TmV3cw==" decodes cleanly to
    // "News". The flag is only meaningful after decode().
    if (utf8.hasError())
        return text;
    return decoded;
}

// ---- catalog lists ----------------------------------------------------------

namespace {

// Unlike the other entry readers, this one skips nothing: a category without id or name is still
// appended, with empty texts.
void readCategory(const object &o, ListBuilder<Category> &out, TextPack &pack)
{
    static constexpr KeySet<2> keys{{"category_id", "category_name"}};
    const Fields<2> f(o, keys);
    Category &c = out.append();
    c.id = f.text(0, pack);
    c.name = f.text(1);
}

void readChannel(const object &o, ListBuilder<LiveChannel> &out, TextPack &pack)
{
    static constexpr KeySet<7> keys{
        {"num", "name", "stream_id", "stream_icon", "epg_channel_id", "category_id", "tv_archive"}};
    const Fields<7> f(o, keys);
    // Tested before append(), so a skipped entry leaves no blank record behind. A missing,
    // unreadable or negative id is skipped; "123" as a text is fine.
    const qint64 id = f.number(2);
    if (id <= 0)
        return;
    LiveChannel &c = out.append();
    c.id = id;
    c.num = f.number(0);
    c.categoryId = f.shared(5, pack);
    // 1, "1" and true count as having an archive; a missing key or any other number does not.
    c.hasArchive = f.number(6) == 1;
    c.icon = f.picture(3, pack);
    c.name = f.own(1, pack);
    c.epgId = f.own(4, pack);
}

void readMovie(const object &o, ListBuilder<VodItem> &out, TextPack &pack)
{
    static const CompactText mp4("mp4");
    static constexpr KeySet<7> keys{
        {"name", "stream_id", "stream_icon", "rating", "added", "category_id", "container_extension"}};
    const Fields<7> f(o, keys);
    const qint64 id = f.number(1);
    if (id <= 0)
        return;
    VodItem &m = out.append();
    m.id = id;
    m.categoryId = f.shared(5, pack);
    m.rating = f.shared(3, pack);
    m.ext = f.shared(6, pack);
    // A missing, null or empty extension becomes mp4, so no movie record is left without one.
    if (m.ext.isEmpty())
        m.ext = mp4;
    m.added = f.number(4);
    m.icon = f.picture(2, pack);
    m.name = f.own(0, pack);
}

void readSeriesEntry(const object &o, ListBuilder<SeriesItem> &out, TextPack &pack)
{
    static constexpr KeySet<9> keys{{"name", "series_id", "cover", "plot", "releaseDate", "release_date",
                                     "last_modified", "rating", "category_id"}};
    const Fields<9> f(o, keys);
    const qint64 id = f.number(1);
    if (id <= 0)
        return;
    // Two spellings of the key are in use; the second is read only when the first is missing or
    // empty.
    QString release = f.text(4);
    if (release.isEmpty())
        release = f.text(5);
    SeriesItem &s = out.append();
    s.id = id;
    s.categoryId = f.shared(8, pack);
    s.rating = f.shared(7, pack);
    // "2019-05-01" gives "2019". The bytes need a named variable because the view on the next line
    // points into them.
    const QByteArray year = XtreamClient::firstChars(release, 4).toUtf8();
    s.year = pack.pooledText(std::string_view(year.constData(), size_t(year.size())));
    s.added = f.number(6);
    s.cover = f.picture(2, pack);
    s.name = f.own(0, pack);
    s.plot = f.own(3, pack);
}

} // namespace

std::optional<QList<Category>> XtreamClient::parseCategories(element root)
{
    return readList<Category>(root, &readCategory);
}

std::optional<QList<LiveChannel>> XtreamClient::parseLive(element root)
{
    return readList<LiveChannel>(root, &readChannel);
}

std::optional<QList<VodItem>> XtreamClient::parseVod(element root)
{
    return readList<VodItem>(root, &readMovie);
}

std::optional<QList<SeriesItem>> XtreamClient::parseSeries(element root)
{
    return readList<SeriesItem>(root, &readSeriesEntry);
}

// This and the three functions below take the raw body and differ only in record type and entry
// reader. They use no client state, which is why they can run on a worker thread.
std::optional<QList<Category>> XtreamClient::readCategories(QByteArray body)
{
    return readListBody<Category>(std::move(body), &readCategory);
}

std::optional<QList<LiveChannel>> XtreamClient::readLive(QByteArray body)
{
    return readListBody<LiveChannel>(std::move(body), &readChannel);
}

std::optional<QList<VodItem>> XtreamClient::readVod(QByteArray body)
{
    return readListBody<VodItem>(std::move(body), &readMovie);
}

std::optional<QList<SeriesItem>> XtreamClient::readSeries(QByteArray body)
{
    return readListBody<SeriesItem>(std::move(body), &readSeriesEntry);
}

// ---- short EPG and details ----------------------------------------------------

QList<EpgEntry> XtreamClient::readShortEPG(element root)
{
    object top;
    array listings;
    if (root.get_object().get(top) != simdjson::SUCCESS)
        return {};
    element v;
    // One element that is not an object discards the whole listing, whereas an entry without
    // usable times is skipped alone further down.
    if (top.at_key("epg_listings").get(v) != simdjson::SUCCESS || !isListOfObjects(v, listings))
        return {};
    QList<EpgEntry> out;
    for (element e : listings) {
        const object o = e.get_object().value_unsafe();
        const qint64 start = integer(o, "start_timestamp");
        const qint64 stop = integer(o, "stop_timestamp");
        if (start <= 0 || stop <= 0)
            continue;
        // The id is made up on each read, so the same programme fetched twice has two different
        // ids and cannot be matched by them.
        out.append(EpgEntry{QUuid::createUuid(), decodeTitle(str(o, "title")), fromSecs(start), fromSecs(stop)});
    }
    return out;
}

VodDetail XtreamClient::readVodDetail(element root)
{
    object top, info;
    // Without an info object there is nothing to read, and the caller gets a default record.
    if (root.get_object().get(top) != simdjson::SUCCESS || !objectAt(top, "info", info))
        return {};
    VodDetail d;
    d.plot = str(info, "plot");
    if (d.plot.isEmpty())
        d.plot = str(info, "description");
    d.genre = str(info, "genre");
    d.duration = str(info, "duration");
    QString release = str(info, "releasedate");
    if (release.isEmpty())
        release = str(info, "release_date");
    d.year = firstChars(release, 4);
    d.rating = str(info, "rating");
    d.image = str(info, "movie_image");
    if (d.image.isEmpty())
        d.image = str(info, "cover_big");
    return d;
}

// Details and episodes are read independently, so a series without info still gets its episodes.
// Both episode shapes go through the same add step and are sorted at the end.
SeriesDetail XtreamClient::readSeriesDetail(element root)
{
    object top;
    if (root.get_object().get(top) != simdjson::SUCCESS)
        return {};
    SeriesDetail d;
    object info;
    if (objectAt(top, "info", info)) {
        d.plot = str(info, "plot");
        d.genre = str(info, "genre");
        d.rating = str(info, "rating");
        d.cover = str(info, "cover");
        QString release = str(info, "releaseDate");
        if (release.isEmpty())
            release = str(info, "release_date");
        d.year = firstChars(release, 4);
    }

    // Expects a list that isListOfObjects() has accepted. The key is the season implied by where
    // the list stood in the answer.
    auto add = [&d](const array &list, qint64 key) {
        for (element e : list) {
            const object o = e.get_object().value_unsafe();
            const qint64 own = integer(o, "season");
            // The episode's own season wins over the key: an episode under "2" that says season 3
            // is filed under 3. One season can therefore collect episodes from several lists.
            const qint64 season = own > 0 ? own : key;
            object details;
            const bool hasDetails = objectAt(o, "info", details);
            Episode ep;
            ep.id = integer(o, "id");
            // Leaves before d.episodes[season] is touched, as that access would create a season
            // with no episodes.
            if (ep.id <= 0)
                continue;
            ep.season = season;
            ep.number = integer(o, "episode_num");
            ep.title = str(o, "title");
            ep.ext = str(o, "container_extension");
            if (ep.ext.isEmpty())
                ep.ext = QStringLiteral("mp4");
            if (hasDetails) {
                ep.duration = str(details, "duration");
                ep.plot = str(details, "plot");
            }
            d.episodes[season].append(std::move(ep));
        }
    };

    element episodes;
    if (top.at_key("episodes").get(episodes) == simdjson::SUCCESS) {
        object bySeason;
        array outer;
        if (episodes.get_object().get(bySeason) == simdjson::SUCCESS) {
            // The shape {"1": [...], "2": [...]}. A season whose value is not a list of objects is
            // left out and the others are kept.
            for (auto field : bySeason) {
                array list;
                if (isListOfObjects(field.value, list))
                    add(list, seasonKey(field.key));
            }
        } else if (episodes.get_array().get(outer) == simdjson::SUCCESS) {
            // The shape [[...], [...]]. All inner lists are checked before the first is added, so
            // one bad element means no episodes at all rather than shifted or partial seasons.
            bool allLists = true;
            for (element inner : outer) {
                array list;
                if (!isListOfObjects(inner, list)) {
                    allLists = false;
                    break;
                }
            }
            if (allLists) {
                // Seasons are numbered by position from 1, so the second inner list is season 2
                // unless its episodes say otherwise.
                qint64 n = 0;
                for (element inner : outer)
                    add(inner.get_array().value_unsafe(), ++n);
            }
        }
    }

    for (auto it = d.episodes.begin(); it != d.episodes.end(); ++it) {
        // The stable sort keeps the server's order among equal numbers, which matters when
        // episode_num is missing and they all read as 0.
        std::stable_sort(it->begin(), it->end(),
                         [](const Episode &a, const Episode &b) { return a.number < b.number; });
        d.seasons.append(it.key());
    }
    return d;
}

// The order of the checks decides the error: auth first, then an expired status, then the date,
// then any other status. A "Banned" account whose date has passed is reported as expired, not as
// badLogin.
XtreamResult<AccountInfo> XtreamClient::readLogin(element root, const ServerInfo &server, qint64 nowMs)
{
    object top, user;
    if (root.get_object().get(top) != simdjson::SUCCESS || !objectAt(top, "user_info", user))
        return XtreamError::badLogin;
    // Accepts 1, "1" and true alike; a missing key reads as 0 and is refused.
    if (integer(user, "auth") != 1)
        return XtreamError::badLogin;
    const QString status = str(user, "status");
    const qint64 exp = integer(user, "exp_date");
    if (status.compare(QLatin1String("expired"), Qt::CaseInsensitive) == 0)
        return XtreamError::expired;
    std::optional<QDateTime> expDate;
    // A missing, null, zero or negative exp_date means no expiry, and expDate stays empty.
    if (exp >= 1) {
        // The cap has to come before the multiplication by 1000, which could otherwise overflow 64
        // bits for a huge value.
        const qint64 secs = qMin(exp, kMaxSecs);
        // Seconds against milliseconds: 1700000000 becomes 1700000000000, which has expired from
        // 1700000000001 on but not at the exact instant.
        if (secs * 1000 < nowMs)
            return XtreamError::expired;
        expDate = fromSecs(secs);
    }
    // An account that sends no status is accepted on auth and date alone; "Active" passes in any
    // letter case.
    if (!status.isEmpty() && status.compare(QLatin1String("active"), Qt::CaseInsensitive) != 0)
        return XtreamError::badLogin;
    return AccountInfo{server, expDate, status, integer(user, "max_connections")};
}
