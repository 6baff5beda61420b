#include "jsondoc.h"

#include <algorithm>
#include <simdjson.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view t)
{
    size_t i = 0;
    if (i < t.size() && t[i] == '-')
        ++i;
    if (i >= t.size() || !isDigit(t[i]))
        return false;
    if (t[i] == '0')
        ++i;
    else
        while (i < t.size() && isDigit(t[i]))
            ++i;
    if (i < t.size() && t[i] == '.') {
        if (++i >= t.size() || !isDigit(t[i]))
            return false;
        while (i < t.size() && isDigit(t[i]))
            ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        if (++i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (i >= t.size() || !isDigit(t[i]))
            return false;
        while (i < t.size() && isDigit(t[i]))
            ++i;
    }
    return i == t.size();
}

// simdjson refuses numbers that fit no 64-bit integer or double (an integer
// of twenty digits, 1e400), where other JSON readers take them. Rather than
// losing a whole answer to one such value, such numbers are rewritten: a
// finite one in double form (it then reads as out of range, so 0), an
// infinite one as null. Only runs after a parse failed on a number.
QByteArray tameNumbers(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size() + 64);
    const char *p = in.constData();
    const char *end = p + in.size();
    bool inString = false;
    while (p < end) {
        const char c = *p;
        if (inString) {
            out.append(c);
            if (c == '\\' && p + 1 < end) {
                out.append(p[1]);
                p += 2;
                continue;
            }
            if (c == '"')
                inString = false;
            ++p;
            continue;
        }
        if (c == '"') {
            inString = true;
            out.append(c);
            ++p;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const char *start = p;
            while (p < end && isNumberChar(*p))
                ++p;
            const std::string_view token(start, size_t(p - start));
            if (!isJsonNumber(token)) {
                out.append(start, qsizetype(token.size())); // left for the parser to refuse
                continue;
            }
            const bool integral = token.find_first_of(".eE") == std::string_view::npos;
            bool fits = true;
            if (integral) {
                if (token[0] == '-') {
                    int64_t v;
                    fits = std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc();
                } else {
                    uint64_t v;
                    fits = std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc();
                }
            }
            const double d = std::strtod(std::string(token).c_str(), nullptr);
            if (!std::isfinite(d))
                out.append("null");
            else if (!fits)
                out.append(QByteArray::number(d, 'e', 16));
            else
                out.append(start, qsizetype(token.size()));
            continue;
        }
        out.append(c);
        ++p;
    }
    return out;
}

bool parseInto(simdjson::dom::document &doc, QByteArray &bytes, simdjson::error_code &error)
{
    // simdjson reads up to SIMDJSON_PADDING bytes past the end: give the
    // buffer that room instead of letting the parser copy it.
    const qsizetype size = bytes.size();
    bytes.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    error = parser.parse_into_document(doc, bytes.constData(), size_t(size), false).get(root);
    // The parser's working memory goes with it here, before the caller
    // starts building records from the document.
    return error == simdjson::SUCCESS;
}

} // namespace

qsizetype JsonDoc::listReserve(double estimate, qsizetype bodyBytes, qsizetype recordBytes)
{
    constexpr double MaxReserveBytes = 64.0 * 1024 * 1024;
    constexpr double MinElementBytes = 3; // "{}," for every element
    if (!std::isfinite(estimate) || estimate <= 0)
        return 0;
    const double limit = std::min(double(bodyBytes) / MinElementBytes + 1,
                                  MaxReserveBytes / double(std::max<qsizetype>(recordBytes, 1)));
    return qsizetype(std::min(estimate, limit));
}

void JsonDoc::dropByteOrderMark(QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
}

std::optional<JsonDoc> JsonDoc::parse(QByteArray bytes)
{
    dropByteOrderMark(bytes);
    return parseExact(std::move(bytes));
}

std::optional<JsonDoc> JsonDoc::parseExact(QByteArray bytes)
{
    if (bytes.isEmpty())
        return std::nullopt; // not JSON (and simdjson must not be handed a document of nothing)
    auto doc = std::make_shared<simdjson::dom::document>();
    simdjson::error_code error;
    bool ok = parseInto(*doc, bytes, error);
    if (!ok && error == simdjson::NUMBER_ERROR) {
        bytes = tameNumbers(bytes);
        ok = parseInto(*doc, bytes, error);
    }
    bytes = QByteArray();
    if (!ok)
        return std::nullopt;
    JsonDoc out;
    out.m_doc = std::move(doc);
    return out;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The next top-level separator at or after `from`: a comma between "}" and
// "{" (blanks allowed). It may also be a comma inside a string; the slice
// that ends there then does not parse, which the reader notices.
qsizetype nextSplit(const char *data, qsizetype from, qsizetype end)
{
    for (qsizetype i = from; i < end; ++i) {
        const char *comma = static_cast<const char *>(std::memchr(data + i, ',', size_t(end - i)));
        if (!comma)
            return -1;
        i = comma - data;
        qsizetype before = i - 1;
        while (before > 0 && isBlank(data[before]))
            --before;
        qsizetype after = i + 1;
        while (after < end && isBlank(data[after]))
            ++after;
        if (before > 0 && data[before] == '}' && after < end && data[after] == '{')
            return i;
    }
    return -1;
}

} // namespace

JsonDoc::SliceResult JsonDoc::forEachSlice(QByteArray &body,
                                           const std::function<bool(const simdjson::dom::array &, double)> &slice,
                                           qsizetype sliceBytes)
{
    qsizetype first = body.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a byte order mark
    qsizetype last = body.size() - 1;
    while (first <= last && isBlank(body.at(first)))
        ++first;
    while (last >= first && isBlank(body.at(last)))
        --last;
    if (first >= last || body.at(first) != '[' || body.at(last) != ']')
        return SliceResult::unreadable;

    body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    char *data = body.data();
    simdjson::dom::parser parser;
    simdjson::dom::document doc; // reused: sized for the largest slice
    qsizetype start = first;     // '[' of the body, or the comma before the slice
    while (start < last) {
        qsizetype stop = nextSplit(data, qMin(start + qMax<qsizetype>(sliceBytes, 1), last), last);
        if (stop < 0)
            stop = last;
        // The slice between two separators becomes an array of its own for
        // the moment: the comma before it reads as '[', the one after as ']'.
        const char opening = data[start];
        const char closing = data[stop];
        data[start] = '[';
        data[stop] = ']';
        simdjson::dom::element root;
        const auto error = parser.parse_into_document(doc, data + start, size_t(stop - start + 1), false).get(root);
        data[start] = opening;
        data[stop] = closing;
        simdjson::dom::array arr;
        if (error != simdjson::SUCCESS || root.get_array().get(arr) != simdjson::SUCCESS)
            return SliceResult::unreadable;
        if (!slice(arr, stop == last ? 1.0 : double(stop + 1) / double(body.size())))
            return SliceResult::stopped;
        start = stop;
    }
    return SliceResult::read;
}

namespace {

qsizetype skipBlanks(const char *data, qsizetype i, qsizetype end)
{
    while (i < end && isBlank(data[i]))
        ++i;
    return i;
}

// The first place in [from, to) where an array of objects may end: a ']'
// after a '}' and before a ',' or '}' (blanks allowed). It may also lie
// inside a string; the slice that ends there then does not parse.
qsizetype nextArrayEnd(const char *data, qsizetype from, qsizetype to, qsizetype size)
{
    for (qsizetype i = from; i < to; ++i) {
        const char *bracket = static_cast<const char *>(std::memchr(data + i, ']', size_t(to - i)));
        if (!bracket)
            return -1;
        i = bracket - data;
        qsizetype before = i - 1;
        while (before > from && isBlank(data[before]))
            --before;
        const qsizetype after = skipBlanks(data, i + 1, size);
        if (data[before] == '}' && after < size && (data[after] == ',' || data[after] == '}'))
            return i;
    }
    return -1;
}

} // namespace

JsonDoc::SliceResult JsonDoc::forEachSliceAt(QByteArray &body, qsizetype open, qsizetype &close,
                                             const SliceAt &slice, qsizetype sliceBytes)
{
    const qsizetype size = body.size();
    if (open < 0 || open >= size || body.at(open) != '[')
        return SliceResult::unreadable;
    const qsizetype first = skipBlanks(body.constData(), open + 1, size);
    if (first < size && body.at(first) == ']') {
        close = first;
        return SliceResult::read;
    }

    // simdjson reads a little past the end of what it parses. Inside the body
    // the bytes that follow give that room; a slice that ends too close to
    // the end of the buffer is copied by the parser instead (rather than
    // copying the whole body to give it room at the end).
    char *data = body.data();
    // The room after the data: capacity() also counts free space at the front
    // (what a removal of leading bytes leaves), which is no padding at all.
    const qsizetype room = body.size() + body.data_ptr().freeSpaceAtEnd();
    simdjson::dom::parser parser;
    simdjson::dom::document doc; // reused: sized for the largest slice
    qsizetype start = open;      // the array's '[', or the comma before the slice
    for (;;) {
        // The slice ends at the first separator past its size, or earlier
        // where the array ends.
        const qsizetype split = nextSplit(data, qMin(start + qMax<qsizetype>(sliceBytes, 1), size), size);
        const qsizetype end = nextArrayEnd(data, start + 1, split < 0 ? size : split, size);
        if (end < 0 && split < 0)
            return SliceResult::unreadable;
        const bool last = end >= 0;
        const qsizetype stop = last ? end : split;
        const char opening = data[start];
        const char closing = data[stop];
        data[start] = '[';
        data[stop] = ']';
        simdjson::dom::element root;
        const bool padded = stop + 1 + qsizetype(simdjson::SIMDJSON_PADDING) <= room;
        const auto error =
            parser.parse_into_document(doc, data + start, size_t(stop - start + 1), !padded).get(root);
        data[start] = opening;
        data[stop] = closing;
        if (error != simdjson::SUCCESS || !root.is_array())
            return SliceResult::unreadable;
        if (!slice(root, stop, last))
            return SliceResult::stopped;
        if (last) {
            close = stop;
            return SliceResult::read;
        }
        start = stop;
    }
}

simdjson::dom::element JsonDoc::root() const
{
    return m_doc->root();
}

namespace JsonOut {

namespace {

// Appends UTF-8 bytes as the inside of a JSON string literal.
void appendEscaped(QByteArray &out, const char *p, const char *end)
{
    static const char hex[] = "0123456789abcdef";
    const char *run = p;
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        default: {
            const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(esc, 6);
        }
        }
    }
    out.append(run, end - run);
}

} // namespace

void appendString(QByteArray &out, QStringView text)
{
    // Plain ASCII, the bulk of a catalog, goes straight into the buffer; the
    // rest from the first other character on through UTF-8. The buffer grows
    // by QByteArray's own steps: reserving exact sizes here would copy a
    // large document over and over.
    out.append('"');
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        const char16_t *run = p;
        while (p < end && *p < 0x80 && *p >= 0x20 && *p != '"' && *p != '\\')
            ++p;
        if (p > run) {
            const qsizetype at = out.size();
            out.resize(at + (p - run));
            char *dst = out.data() + at;
            for (const char16_t *q = run; q < p; ++q)
                *dst++ = char(*q);
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            const char c = char(*p++);
            appendEscaped(out, &c, &c + 1);
            continue;
        }
        const QByteArray utf8 = QStringView(p, end).toUtf8();
        appendEscaped(out, utf8.constData(), utf8.constData() + utf8.size());
        break;
    }
    out.append('"');
}

void appendUtf8String(QByteArray &out, std::string_view head, std::string_view tail)
{
    out.append('"');
    appendEscaped(out, head.data(), head.data() + head.size());
    appendEscaped(out, tail.data(), tail.data() + tail.size());
    out.append('"');
}

void appendKey(QByteArray &out, const char *key)
{
    out.append('"');
    out.append(key);
    out.append("\":", 2);
}

void appendInt(QByteArray &out, qint64 v)
{
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof(digits), v);
    out.append(digits, r.ptr - digits);
}

} // namespace JsonOut
