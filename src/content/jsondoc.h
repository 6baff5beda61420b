#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

namespace simdjson::dom {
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

    // Parses a whole body. Takes the bytes and lets go of them once parsed
    // (the document holds its own copies of the strings), so a large body
    // is not kept twice. Any JSON value may stand at the top, bare scalars
    // included. Nothing when the bytes are not JSON.
    static std::optional<JsonDoc> parse(QByteArray bytes);

    bool isNull() const { return !m_doc; }
    // The top-level value; only on a parsed document.
    simdjson::dom::element root() const;

private:
    std::shared_ptr<const simdjson::dom::document> m_doc;
};

// Writing JSON by hand, for large documents (a catalog file of 100,000 items)
// where building a QJsonDocument first would cost time and memory.
namespace JsonOut {

// Appends `text` as a JSON string literal (quotes, escapes, UTF-8).
void appendString(QByteArray &out, QStringView text);
// Appends `"key":`.
void appendKey(QByteArray &out, const char *key);
void appendInt(QByteArray &out, qint64 v);

} // namespace JsonOut
