#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <string_view>

#include <functional>

namespace simdjson::dom {
class array;
class document;
class element;
} // namespace simdjson::dom

// A parsed JSON document (simdjson's DOM). Cheap to copy: copies share the
// document, which is immutable once parsed and may be read from any thread.
// Used for the IPTV servers' answers and the catalog files; small documents
// of our own (configuration, preferences) use QJsonDocument instead.
class JsonDoc
{
public:
    JsonDoc() = default;

    // Parses a whole answer or file, after one leading byte order mark if
    // it has one. Takes the bytes and lets go of them once parsed (the
    // document holds its own copies of the strings), so a large body is not
    // kept twice. Any JSON value may stand at the top, bare scalars
    // included. Nothing when the bytes are not JSON.
    static std::optional<JsonDoc> parse(QByteArray bytes);
    // The same for bytes that begin no answer or file (a value cut out of
    // one, or a file whose mark was already dropped): a byte order mark
    // there is not JSON, and they do not read.
    static std::optional<JsonDoc> parseExact(QByteArray bytes);

    // Removes a leading UTF-8 byte order mark, which servers whose scripts
    // were saved with one send before their JSON (simdjson refuses it).
    static void dropByteOrderMark(QByteArray &bytes);

    bool isNull() const { return !m_doc; }
    // The top-level value; only on a parsed document.
    simdjson::dom::element root() const;

    enum class SliceResult { read, stopped, unreadable };
    static constexpr qsizetype kSliceBytes = 256 * 1024;
    // Reads a body whose top level is an array slice by slice, so that the
    // parsed form of only about `sliceBytes` of it is in memory at a time
    // (a 33 MB catalog takes about 2.4 times its size when parsed whole).
    // The default keeps a slice's parsed form within the processor's caches
    // while its records are made: 2 MB slices took a fifth longer.
    // Calls `slice` with the elements of each slice, in order, and the part of
    // the body read up to the slice's end (0 to 1); the array and everything
    // read from it are valid only during the call. `slice` returns
    // false to stop (`stopped`). `unreadable` when a slice does not parse: the
    // body is not an array, is not JSON, or holds what only a whole reading
    // takes; the caller then reads the whole document (slices already seen
    // are to be forgotten). The body is changed while reading and restored.
    static SliceResult forEachSlice(QByteArray &body,
                                    const std::function<bool(const simdjson::dom::array &, double)> &slice,
                                    qsizetype sliceBytes = kSliceBytes);

    // The same for an array of objects inside a larger body: the array that
    // opens at `body[open]` ('['). Calls `slice` with each slice as an array
    // (an empty array gives no call), the index in the body where the slice
    // ends and whether it is the array's last; sets `close` to the index of
    // the array's closing bracket; the rest of the body is left to the
    // caller. Besides the cases above, `unreadable` when the array is not
    // followed by ',' or '}' or its end cannot be told apart from the text of
    // a string.
    using SliceAt = std::function<bool(simdjson::dom::element slice, qsizetype end, bool last)>;
    static SliceResult forEachSliceAt(QByteArray &body, qsizetype open, qsizetype &close, const SliceAt &slice,
                                      qsizetype sliceBytes = kSliceBytes);

    // How many records to reserve for a list estimated at `estimate` elements
    // read from `bodyBytes` of JSON: never more than the body can hold (an
    // element takes at least "{}," there) nor more than 64 MiB of records;
    // a longer list grows as it is read.
    static qsizetype listReserve(double estimate, qsizetype bodyBytes, qsizetype recordBytes);

private:
    std::shared_ptr<const simdjson::dom::document> m_doc;
};

// Writing JSON by hand, for large documents (a catalog file of 100,000 items)
// where building a QJsonDocument first would cost time and memory.
namespace JsonOut {

// Appends `text` as a JSON string literal (quotes, escapes, UTF-8).
void appendString(QByteArray &out, QStringView text);
// Appends the UTF-8 text `head` followed by `tail` as one JSON string
// literal: the same bytes appendString gives for that text.
void appendUtf8String(QByteArray &out, std::string_view head, std::string_view tail);
// Appends `"key":`.
void appendKey(QByteArray &out, const char *key);
void appendInt(QByteArray &out, qint64 v);

} // namespace JsonOut
