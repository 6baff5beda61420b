#pragma once

#include "httpserver.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

// The operator panel's JSON endpoints: hello (greeting and heartbeat), bye and
// the expiry lookup. Checks the key header and the body's keys and types the
// way the real panel does, and answers from data tests can change.
class PanelEndpoints
{
public:
    struct Expiry
    {
        qint64 exp = 0; // Unix seconds; 0 for none
        QString plan;
    };

    explicit PanelEndpoints(QString panelKey) : m_key(std::move(panelKey)) {}

    void install(HttpServer &server);

    // The inbox every greeting gets, unless the user has one of its own.
    void setInbox(const QJsonArray &inbox) { m_inbox = inbox; }
    void setInbox(const QString &user, const QJsonArray &inbox) { m_userInbox.insert(user.toLower(), inbox); }
    void setExpired(const QString &user, const Expiry &e) { m_expired.insert(user.toLower(), e); }

    static QString helloPath() { return QStringLiteral("/wp-json/lumora/v1/hello"); }
    static QString byePath() { return QStringLiteral("/wp-json/lumora/v1/bye"); }
    static QString expiredPath() { return QStringLiteral("/wp-json/lumora/v1/expired"); }

private:
    HttpResponse hello(const HttpRequest &r);
    HttpResponse bye(const HttpRequest &r);
    HttpResponse expired(const HttpRequest &r);
    std::optional<HttpResponse> rejectBadRequest(const HttpRequest &r, QJsonObject &body) const;

    QString m_key;
    QJsonArray m_inbox;
    QHash<QString, QJsonArray> m_userInbox;
    QHash<QString, Expiry> m_expired;
};
