/*
 * Turns JSON into typed records and back, and works out a server's base address and the promotions
 * running at a given time. PanelConfig::fromJson parses the bytes and passes list elements through
 * readList to their record's own fromJson; an empty optional at one level travels up and ends the
 * whole parse. Required fields go through reqString and JsonStrict::integer, optional numbers
 * through optInteger. The toJson methods mirror this and leave out unset optionals, which
 * therefore read back as unset.
 */
#include "panelrecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QVariant>
#include <cmath>

namespace JsonStrict {
std::optional<qint64> integer(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // The parser keeps every integral number that fits in 64 bits as an exact
    // integer; only the rest arrives as a double.
    if (v.toVariant().typeId() == QMetaType::LongLong)
        return v.toInteger();
    const double d = v.toDouble();
    // Up to 2^53 a double holds every whole number; beyond it the value may already be rounded.
    // 2.5 fails the floor test, 1e300 the range test, and infinity and NaN fail first. The range
    // also keeps the cast below within qint64.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.007199254740992e15)
        return std::nullopt;
    return qint64(d);
}
} // namespace JsonStrict

namespace {

// Empty when the key is absent, null or of another type; an empty string counts as present.
std::optional<QString> reqString(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// Absent or null: ok and empty; present with another type: a failure.
bool optInteger(const QJsonObject &o, const char *key, std::optional<qint64> &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    // A failed conversion leaves out empty too, so only the return value tells a bad value from an
    // absent one.
    out = JsonStrict::integer(v);
    return out.has_value();
}

// Fails when the key is absent or not an array; an empty array is fine. Elements appended before a
// bad one stay in out, so the caller must drop the list after a failure.
template <typename T>
bool readList(const QJsonObject &o, const char *key, QList<T> &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return false;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue &e : a) {
        auto item = T::fromJson(e);
        if (!item)
            return false;
        out.append(std::move(*item));
    }
    return true;
}

template <typename T>
QJsonArray writeList(const QList<T> &list)
{
    QJsonArray a;
    for (const T &e : list)
        a.append(e.toJson());
    return a;
}

} // namespace

// ---- ServerInfo -------------------------------------------------------------

std::optional<ServerInfo> ServerInfo::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    // The port travels as text: "8080" is accepted, the JSON number 8080 is not. The content of
    // the four texts is not checked here.
    auto id = reqString(o, "id"), name = reqString(o, "name"), url = reqString(o, "url"),
         port = reqString(o, "port");
    if (!id || !name || !url || !port)
        return std::nullopt;
    return ServerInfo{*id, *name, *url, *port};
}

QJsonObject ServerInfo::toJson() const
{
    return {{"id", id}, {"name", name}, {"url", url}, {"port", port}};
}

// Completes the text to a URL, picks the port, makes scheme and port agree, then cuts off path,
// query and fragment. The stored url and port stay as received.
QString ServerInfo::base() const
{
    QString text = url.trimmed();
    const QString lower = text.toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        text.prepend(QLatin1String("http://"));

    QUrl u(text, QUrl::StrictMode);
    // An address that does not parse comes back as trimmed text, with a scheme added if it had
    // none; the port field has no effect then.
    if (!u.isValid() || u.host().isEmpty())
        return text;

    // The port field wins when its numerals read as a port; else the address's own port.
    int portValue = u.port(-1);
    QString digits;
    bool nonAscii = false;
    // Other characters are skipped, so "80 80" gives 8080. A numeral outside ASCII rules out the
    // whole field instead of giving a number with digits missing.
    for (const QChar c : port) {
        if (c.isNumber()) {
            if (c.unicode() >= '0' && c.unicode() <= '9')
                digits.append(c);
            else
                nonAscii = true;
        }
    }
    if (!digits.isEmpty() && !nonAscii) {
        bool ok = false;
        // Overflow clears ok, and 70000 fails the range test; either way portValue stays the
        // address's own port, or -1 for none.
        const uint p = digits.toUInt(&ok);
        if (ok && p <= 65535)
            portValue = int(p);
    }
    u.setPort(portValue);
    // Must come before the default-port test: http with port 443 becomes https here, and that test
    // then drops the 443.
    if (portValue == 443)
        u.setScheme(QStringLiteral("https"));
    // With default ports removed, http with port 80 and http without a port give the same text.
    // https with port 80 keeps its port.
    if ((u.scheme() == QLatin1String("http") && portValue == 80)
        || (u.scheme() == QLatin1String("https") && portValue == 443))
        u.setPort(-1);
    u.setPath(QString());
    u.setQuery(QString());
    u.setFragment(QString());
    const QString out = u.toString();
    return out.isEmpty() ? text : out;
}

// ---- PromoInfo --------------------------------------------------------------

std::optional<PromoInfo> PromoInfo::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    PromoInfo p;
    auto id = reqString(o, "id"), title = reqString(o, "title"), image = reqString(o, "image");
    if (!id || !title || !image)
        return std::nullopt;
    p.id = *id;
    p.title = *title;
    p.image = *image;
    // Either bound may be absent or null, but one of another type, such as the text "100", rejects
    // the promotion.
    if (!optInteger(o, "start", p.start) || !optInteger(o, "end", p.end))
        return std::nullopt;
    return p;
}

QJsonObject PromoInfo::toJson() const
{
    QJsonObject o{{"id", id}, {"title", title}, {"image", image}};
    if (start)
        o.insert("start", QJsonValue(*start));
    if (end)
        o.insert("end", QJsonValue(*end));
    return o;
}

// The window is half-open: with start 100 and end 200, 100 is active and 200 is not. An unset,
// zero or negative bound sets no limit on its side.
bool PromoInfo::isActive(qint64 now) const
{
    const bool started = !start || *start <= 0 || now >= *start;
    const bool notEnded = !end || *end <= 0 || now < *end;
    return started && notEnded;
}

// ---- PanelMessage -----------------------------------------------------------

std::optional<PanelMessage> PanelMessage::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    PanelMessage m;
    // Unlike a promotion's bounds, start and end are required here; 0 is accepted as a value.
    auto id = JsonStrict::integer(o.value("id"));
    auto type = JsonStrict::integer(o.value("type"));
    auto start = JsonStrict::integer(o.value("start"));
    auto end = JsonStrict::integer(o.value("end"));
    auto text = reqString(o, "text");
    if (!id || !type || !start || !end || !text)
        return std::nullopt;
    m.id = *id;
    m.type = *type;
    m.start = *start;
    m.end = *end;
    m.text = *text;
    // Read by hand because reqString would treat an absent or null server as a failure, while here
    // it means unset.
    const QJsonValue server = o.value("server");
    if (server.isString())
        m.server = server.toString();
    else if (!server.isUndefined() && !server.isNull())
        return std::nullopt;
    if (!optInteger(o, "place", m.place))
        return std::nullopt;
    return m;
}

QJsonObject PanelMessage::toJson() const
{
    QJsonObject o{{"id", QJsonValue(id)}, {"type", QJsonValue(type)}, {"text", text},
                  {"start", QJsonValue(start)}, {"end", QJsonValue(end)}};
    if (server)
        o.insert("server", *server);
    if (place)
        o.insert("place", QJsonValue(*place));
    return o;
}

// ---- PanelConfig ------------------------------------------------------------

std::optional<PanelConfig> PanelConfig::fromJson(const QByteArray &json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    PanelConfig c;
    // Both must be integers, but v is not compared with a supported version: 1 and 2 are parsed
    // alike.
    auto v = JsonStrict::integer(o.value("v"));
    auto generated = JsonStrict::integer(o.value("generated"));
    if (!v || !generated)
        return std::nullopt;
    c.v = *v;
    c.generated = *generated;
    // All three keys are required, even for empty lists. c is local, so a failure part-way hands
    // nothing half-filled to the caller.
    if (!readList(o, "servers", c.servers) || !readList(o, "promos", c.promos)
        || !readList(o, "messages", c.messages))
        return std::nullopt;
    const QJsonValue wa = o.value("whatsapp");
    if (wa.isString())
        c.whatsapp = wa.toString();
    else if (!wa.isUndefined() && !wa.isNull())
        return std::nullopt;
    return c;
}

QJsonObject PanelConfig::toJson() const
{
    QJsonObject o{{"v", QJsonValue(v)}, {"generated", QJsonValue(generated)}, {"servers", writeList(servers)},
                  {"promos", writeList(promos)}, {"messages", writeList(messages)}};
    if (whatsapp)
        o.insert("whatsapp", *whatsapp);
    return o;
}

// Returns copies, so the result stays usable after the configuration is replaced.
QList<PromoInfo> PanelConfig::activePromos(qint64 nowSecs) const
{
    QList<PromoInfo> out;
    for (const PromoInfo &p : promos)
        if (p.isActive(nowSecs))
            out.append(p);
    return out;
}
