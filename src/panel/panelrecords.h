#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Records of the operator's configuration. Each `fromJson` is strict: a
// missing required key or a value of the wrong JSON type yields nothing, and
// one bad element makes the whole configuration unusable.

struct ServerInfo
{
    QString id;
    QString name;
    QString url;
    QString port;

    // The server's base address: scheme and port normalised, no path.
    QString base() const;

    static std::optional<ServerInfo> fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
    bool operator==(const ServerInfo &) const = default;
};

struct PromoInfo
{
    QString id;
    QString title;
    QString image;
    std::optional<qint64> start;
    std::optional<qint64> end;

    bool isActive(qint64 nowSecs) const;
    static std::optional<PromoInfo> fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
    bool operator==(const PromoInfo &) const = default;
};

struct PanelMessage
{
    qint64 id = 0;
    qint64 type = 0;
    QString text;
    std::optional<QString> server;
    qint64 start = 0;
    qint64 end = 0;
    std::optional<qint64> place;

    static std::optional<PanelMessage> fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
    bool operator==(const PanelMessage &) const = default;
};

struct PanelConfig
{
    qint64 v = 1;
    qint64 generated = 0;
    QList<ServerInfo> servers;
    QList<PromoInfo> promos;
    QList<PanelMessage> messages;
    std::optional<QString> whatsapp;

    // The promotions, in order, whose start has passed and whose end has not.
    QList<PromoInfo> activePromos(qint64 nowSecs) const;

    static std::optional<PanelConfig> fromJson(const QByteArray &json);
    QJsonObject toJson() const;
    bool operator==(const PanelConfig &) const = default;
};

namespace JsonStrict {
// An integral JSON number; nothing for texts, fractions, nulls and the rest.
std::optional<qint64> integer(const QJsonValue &v);
}
