/*
 * Selects which panel messages to show, stores sets of message ids, and builds WhatsApp numbers
 * and links. Selection works on plain values passed in, with the current time as an argument; only
 * loadIds() and saveIds() touch the preferences.
 */
#include "messagebook.h"

#include "prefs.h"

#include <QJsonArray>
#include <algorithm>

namespace MessageBook {

// The start is inclusive and the end exclusive; 0 or less leaves that side open. With start 100
// and end 200, a message is active from 100 to 199.
bool isActive(const PanelMessage &m, qint64 now)
{
    return (m.start <= 0 || now >= m.start) && (m.end <= 0 || now < m.end);
}

namespace {
bool serverMatches(const PanelMessage &m, const std::function<bool(const QString &)> &known)
{
    // A message with no server, or an empty one, is meant for all; otherwise the caller's test
    // decides.
    return !m.server || m.server->isEmpty() || known(*m.server);
}
} // namespace

QList<PanelMessage> before(const QList<PanelMessage> &config, const QSet<QString> &savedServerIds,
                           const QSet<qint64> &deleted, qint64 now)
{
    QList<PanelMessage> out;
    for (const PanelMessage &m : config) {
        // A missing place counts as 0, which suits both lists; 1 is accepted only here and 2 only
        // in after().
        const qint64 place = m.place.value_or(0);
        if (place != 0 && place != 1)
            continue;
        if (!isActive(m, now) || deleted.contains(m.id))
            continue;
        if (!serverMatches(m, [&](const QString &s) { return savedServerIds.contains(s); }))
            continue;
        out.append(m);
    }
    return out;
}

QList<PanelMessage> after(const QList<PanelMessage> &inbox, const QList<PanelMessage> &config,
                          const std::optional<QString> &sessionServerId, const QSet<qint64> &deleted,
                          qint64 now)
{
    QList<PanelMessage> candidates;
    // Inbox messages go in first, so they win over config messages with the same id below. They
    // are not filtered by place or server.
    for (const PanelMessage &m : inbox)
        if (isActive(m, now))
            candidates.append(m);
    for (const PanelMessage &m : config) {
        const qint64 place = m.place.value_or(0);
        if (place != 0 && place != 2)
            continue;
        if (!isActive(m, now))
            continue;
        // Without a session server, only messages that name no server pass.
        if (!serverMatches(m, [&](const QString &s) { return sessionServerId && *sessionServerId == s; }))
            continue;
        candidates.append(m);
    }
    QList<PanelMessage> out;
    QSet<qint64> taken;
    for (const PanelMessage &m : std::as_const(candidates)) {
        // The first message with an id is kept, and the order of the candidates is preserved.
        if (taken.contains(m.id) || deleted.contains(m.id))
            continue;
        taken.insert(m.id);
        out.append(m);
    }
    return out;
}

QSet<qint64> loadIds(const Prefs *prefs, const QString &key)
{
    const auto array = prefs->jsonArray(key);
    if (!array)
        return {};
    QSet<qint64> out;
    for (const QJsonValue &v : *array) {
        const auto id = JsonStrict::integer(v);
        // One entry that is not an integer discards the whole list, not just that entry.
        if (!id)
            return {};
        out.insert(*id);
    }
    return out;
}

void saveIds(Prefs *prefs, const QString &key, const QSet<qint64> &ids)
{
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    // A QSet has no order, hence the sort: beyond the limit the lowest ids are dropped and the
    // highest kept.
    if (sorted.size() > MaxStoredIds)
        sorted = sorted.mid(sorted.size() - MaxStoredIds);
    QJsonArray a;
    // JSON numbers are doubles here, exact for integers up to 2^53.
    for (qint64 id : std::as_const(sorted))
        a.append(double(id));
    prefs->setJson(key, a);
}

} // namespace MessageBook

namespace WhatsApp {

QString number(const std::optional<QString> &configured, const QString &defaultNumber)
{
    // Only ASCII digits: other numerals would make the link invalid.
    QString digits;
    for (const QChar c : configured.value_or(QString()))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    // "+1 (555) 010-2000" becomes "15550102000"; a setting that is absent or has no digits gives
    // the default.
    return digits.isEmpty() ? defaultNumber : digits;
}

QString pretty(const QString &n)
{
    // "15550102000" reads "+1 (555) 010-2000", and "50622223333" reads "+506 2222-3333" below. Any
    // other length or prefix just gets a plus sign.
    if (n.size() == 11 && n.startsWith(QLatin1Char('1')))
        return QStringLiteral("+1 (%1) %2-%3").arg(n.mid(1, 3), n.mid(4, 3), n.mid(7, 4));
    if (n.size() == 11 && n.startsWith(QLatin1String("506")))
        return QStringLiteral("+506 %1-%2").arg(n.mid(3, 4), n.mid(7, 4));
    return QLatin1Char('+') + n;
}

QUrl link(const QString &base, const QString &number, const QString &text, const QString &defaultNumber)
{
    // Encoding keeps characters such as "&" and "#" in the text from ending the query value early.
    const QByteArray encoded = QUrl::toPercentEncoding(text); // leaves only A-Z a-z 0-9 - . _ ~
    QUrl url(base + number + QStringLiteral("?text=") + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (url.isValid())
        return url;
    // If strict parsing rejects the full link, the text is given up first, then the number in
    // favour of the default.
    url = QUrl(base + number, QUrl::StrictMode);
    if (url.isValid())
        return url;
    return QUrl(base + defaultNumber);
}

} // namespace WhatsApp
