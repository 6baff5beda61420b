#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>

// The account key: the server id, "_" and the lower-cased user name, with every
// "/" replaced by "_". It names an account's catalog files and its library and
// panel preferences, so two spellings of one user name on one server share them.
QString accountKey(const QString &serverId, const QString &username);

// The cached catalog of one account key and section ("live", "movies", "series") in `dir`.
QString catalogFilePath(const QString &dir, const QString &accountKey, const QString &section);

// One account remembered on this device. Its password lives in the vault under
// `idText()`, never here.
struct SavedAccount
{
    QUuid id;
    QString username;               // as first saved, trimmed of blanks
    QString serverId;               // the server of the last successful sign-in
    QString serverName;
    std::optional<QDateTime> expDate;
    QDateTime lastUsed;

    // The id as 36 upper-case characters: the account's key in the vault.
    QString idText() const;
    QString accountKey() const { return ::accountKey(serverId, username); }

    // JSON form: dates as seconds since 2001-01-01 00:00:00 UTC, "expDate" left
    // out when absent. Reading is strict: a missing required key or a value of
    // another type yields nothing.
    QJsonObject toJson() const;
    static std::optional<SavedAccount> fromJson(const QJsonValue &v);

    // The whole list; one bad element makes the whole list unreadable.
    static QByteArray listToJson(const QList<SavedAccount> &list);
    static std::optional<QList<SavedAccount>> listFromJson(const QByteArray &json);

    // For QML: id, username, serverId, serverName, expDate (a date, or null),
    // lastUsed, accountKey.
    QVariantMap toVariant() const;

    bool operator==(const SavedAccount &o) const;
    bool operator!=(const SavedAccount &o) const { return !(*this == o); }
};

size_t qHash(const SavedAccount &a, size_t seed = 0);

// Seconds since 2001-01-01 00:00:00 UTC, the stored date form.
namespace ReferenceDate {
double toSeconds(const QDateTime &d);
// Nothing for numbers that are not finite or lie beyond any plausible date.
std::optional<QDateTime> fromSeconds(double secs);
}
