#include "savedaccount.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>

namespace {
constexpr qint64 ReferenceEpochMs = 978'307'200'000; // 2001-01-01T00:00:00Z
// Every date the program keeps lies within ±9999-12-31T23:59:59 around 1970 (the
// answer readers clamp to it): all of that range must read back.
constexpr double UnixSecondsLimit = 253'402'300'800.0;

bool isCanonicalUuidText(const QString &s)
{
    static const QRegularExpression re(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return re.match(s).hasMatch();
}

qint64 msOrSentinel(const std::optional<QDateTime> &d)
{
    return d ? d->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}
} // namespace

namespace ReferenceDate {
double toSeconds(const QDateTime &d)
{
    return double(d.toMSecsSinceEpoch() - ReferenceEpochMs) / 1000.0;
}

std::optional<QDateTime> fromSeconds(double secs)
{
    if (!std::isfinite(secs) || std::fabs(secs + ReferenceEpochMs / 1000.0) >= UnixSecondsLimit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(secs * 1000.0) + ReferenceEpochMs, Qt::UTC);
}
} // namespace ReferenceDate

QString accountKey(const QString &serverId, const QString &username)
{
    QString key = serverId + QLatin1Char('_') + username.toLower();
    key.replace(QLatin1Char('/'), QLatin1Char('_'));
    return key;
}

QString catalogFilePath(const QString &dir, const QString &accountKey, const QString &section)
{
    return dir + QStringLiteral("/catalog_") + accountKey + QLatin1Char('_') + section + QStringLiteral(".json");
}

QString SavedAccount::idText() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject SavedAccount::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), idText());
    o.insert(QStringLiteral("username"), username);
    o.insert(QStringLiteral("serverId"), serverId);
    o.insert(QStringLiteral("serverName"), serverName);
    if (expDate)
        o.insert(QStringLiteral("expDate"), ReferenceDate::toSeconds(*expDate));
    o.insert(QStringLiteral("lastUsed"), ReferenceDate::toSeconds(lastUsed));
    return o;
}

std::optional<SavedAccount> SavedAccount::fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue user = o.value(QLatin1String("username"));
    const QJsonValue serverId = o.value(QLatin1String("serverId"));
    const QJsonValue serverName = o.value(QLatin1String("serverName"));
    const QJsonValue exp = o.value(QLatin1String("expDate"));
    const QJsonValue last = o.value(QLatin1String("lastUsed"));
    if (!id.isString() || !user.isString() || !serverId.isString() || !serverName.isString()
        || !last.isDouble())
        return std::nullopt;
    if (!isCanonicalUuidText(id.toString()))
        return std::nullopt;

    SavedAccount a;
    a.id = QUuid::fromString(id.toString());
    a.username = user.toString();
    a.serverId = serverId.toString();
    a.serverName = serverName.toString();
    const auto lastUsed = ReferenceDate::fromSeconds(last.toDouble());
    if (!lastUsed)
        return std::nullopt;
    a.lastUsed = *lastUsed;
    if (!exp.isUndefined() && !exp.isNull()) {
        if (!exp.isDouble())
            return std::nullopt;
        a.expDate = ReferenceDate::fromSeconds(exp.toDouble());
        if (!a.expDate)
            return std::nullopt;
    }
    return a;
}

QByteArray SavedAccount::listToJson(const QList<SavedAccount> &list)
{
    QJsonArray arr;
    for (const SavedAccount &a : list)
        arr.append(a.toJson());
    return QJsonDocument(arr).toJson(QJsonDocument::Compact);
}

std::optional<QList<SavedAccount>> SavedAccount::listFromJson(const QByteArray &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<SavedAccount> out;
    const QJsonArray arr = doc.array();
    out.reserve(arr.size());
    for (const QJsonValue &v : arr) {
        auto a = fromJson(v);
        if (!a)
            return std::nullopt;
        out.append(std::move(*a));
    }
    return out;
}

QVariantMap SavedAccount::toVariant() const
{
    return {
        {QStringLiteral("id"), idText()},
        {QStringLiteral("username"), username},
        {QStringLiteral("serverId"), serverId},
        {QStringLiteral("serverName"), serverName},
        {QStringLiteral("expDate"), expDate ? QVariant(*expDate) : QVariant::fromValue(nullptr)},
        {QStringLiteral("lastUsed"), lastUsed},
        {QStringLiteral("accountKey"), accountKey()},
    };
}

bool SavedAccount::operator==(const SavedAccount &o) const
{
    return id == o.id && username == o.username && serverId == o.serverId && serverName == o.serverName
           && msOrSentinel(expDate) == msOrSentinel(o.expDate)
           && lastUsed.toMSecsSinceEpoch() == o.lastUsed.toMSecsSinceEpoch();
}

size_t qHash(const SavedAccount &a, size_t seed)
{
    return qHashMulti(seed, a.id, a.username, a.serverId, a.serverName, msOrSentinel(a.expDate),
                      a.lastUsed.toMSecsSinceEpoch());
}
