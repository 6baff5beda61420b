/*
 * Rates the figures of a connection test and picks the texts to show for them. parseResult reads
 * the figures from JSON, the per-figure levels feed overall, and messageKey and tipKey build on
 * both to choose language keys. The thresholds live only in the level functions, so a change there
 * carries through to every verdict.
 */
#include "speedtest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace SpeedTest {

QString lvName(Lv lv)
{
    switch (lv) {
    case Lv::Ok: return QStringLiteral("ok");
    case Lv::Warn: return QStringLiteral("warn");
    case Lv::Bad: return QStringLiteral("bad");
    }
    return {};
}

// Compares with lvName's own output, so the two directions cannot drift apart; the match is
// case-sensitive.
std::optional<Lv> lvFromName(const QString &name)
{
    for (Lv lv : {Lv::Ok, Lv::Warn, Lv::Bad})
        if (lvName(lv) == name)
            return lv;
    return std::nullopt;
}

Lv downLevel(double mbps)
{
    // The limits are inclusive: 25 is Ok, 24.9 is Warn, 10 is still Warn and 9.9 is Bad.
    if (mbps >= 25)
        return Lv::Ok;
    return mbps >= 10 ? Lv::Warn : Lv::Bad;
}

Lv pingLevel(double ms)
{
    // There is no middle level: 99.9 is Ok and exactly 100 is Bad.
    return ms < 100 ? Lv::Ok : Lv::Bad;
}

Lv jitterLevel(double ms)
{
    return ms < 10 ? Lv::Ok : Lv::Bad;
}

Lv overall(const Result &r)
{
    const Lv down = downLevel(r.down);
    // One bad figure decides the whole: 30 Mbps and 40 ms with a jitter of 12 is Bad. Only the
    // download can lead to Warn, and the upload plays no part.
    if (down == Lv::Bad || pingLevel(r.ping) == Lv::Bad || jitterLevel(r.jitter) == Lv::Bad)
        return Lv::Bad;
    return down == Lv::Warn ? Lv::Warn : Lv::Ok;
}

QString messageKey(const Result &r)
{
    if (overall(r) == Lv::Ok)
        return QStringLiteral("sp.m.ok");
    // The order sets which cause is named when several are bad: a jitter of 12 with 5 Mbps gives
    // the jitter text. The last return is left for a download in the Warn range.
    if (jitterLevel(r.jitter) == Lv::Bad)
        return QStringLiteral("sp.m.jit");
    if (pingLevel(r.ping) == Lv::Bad)
        return QStringLiteral("sp.m.ping");
    if (downLevel(r.down) == Lv::Bad)
        return QStringLiteral("sp.m.down");
    return QStringLiteral("sp.m.warn");
}

QString tipKey(const Result &r)
{
    switch (overall(r)) {
    case Lv::Ok: return QStringLiteral("sp.tip.ok");
    case Lv::Warn: return QStringLiteral("sp.tip.warn");
    case Lv::Bad: break;
    }
    // Ping and download share one tip; jitter has its own and again goes first.
    return jitterLevel(r.jitter) == Lv::Bad ? QStringLiteral("sp.tip.jit") : QStringLiteral("sp.tip.bad");
}

QString downText(double mbps)
{
    return QString::asprintf("%.1f Mbps", mbps);
}

QString msText(double ms)
{
    return QString::asprintf("%.0f ms", ms);
}

namespace {
double figure(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing or non-numeric value counts as 0, which is Bad as a download but Ok as a ping or
    // jitter.
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return std::isfinite(d) ? d : 0;
}
} // namespace

std::optional<Result> parseResult(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Valid JSON that is not an object, such as an array, is refused, while an empty object passes
    // and gives four zeros.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // Filled by position, so this order must follow the order of the fields in Result.
    return Result{figure(o, "ping"), figure(o, "jitter"), figure(o, "download"), figure(o, "upload")};
}

QString preferredLabel()
{
    return QStringLiteral("Red Austral · Montevideo");
}

} // namespace SpeedTest
