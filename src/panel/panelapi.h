#pragma once

#include "appconfig.h"
#include "panelrecords.h"
#include "savedaccount.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <qcorotask.h>

class Clock;
class Keychain;
class Prefs;
class QNetworkAccessManager;
class QNetworkReply;

// What the panel needs of a signed-in session: the saved account (user name,
// expiry, account key) and the server that accepted it.
struct PanelSession
{
    SavedAccount account;
    ServerInfo server;
    bool operator==(const PanelSession &) const = default;
};

// The panel's answer to an expiry lookup.
struct ExpiryAnswer
{
    std::optional<QDateTime> exp;
    QString plan;
};

// The client of the operator's web panel: greeting with the account's inbox,
// goodbye, expiry lookup, playback heartbeat and the server ping. Every
// operation absorbs its failures; none reports an error.
class PanelAPI : public QObject
{
    Q_OBJECT
public:
    struct Timeouts
    {
        int expiredMs = 10000;
        int helloMs = 15000;
        int byeMs = 8000;
        int beatMs = 10000;
        int pingMs = 6000;
    };

    PanelAPI(QNetworkAccessManager *nam, AppConfig app, Prefs *prefs, Keychain *keychain, Clock *clock,
             QObject *parent = nullptr);

    void setTimeouts(const Timeouts &t) { m_timeouts = t; }

    // The session heartbeats belong to; written on the main thread only.
    const std::optional<PanelSession> &active() const { return m_active; }
    void setActive(const std::optional<PanelSession> &s) { m_active = s; }

    // The device identifier: created once, kept in the vault. Safe from any thread.
    QString deviceId();
    QJsonObject baseBody(const PanelSession &s);

    QCoro::Task<std::optional<ExpiryAnswer>> checkExpired(QString user);
    // The account's inbox: fresh from the panel, or the cached one when the last
    // accepted greeting is younger than 900 s or the greeting fails.
    QCoro::Task<QList<PanelMessage>> hello(PanelSession s, bool force);
    QCoro::Task<void> bye();
    // Sent for the active session, if any.
    QCoro::Task<void> beat(QJsonObject playing, std::optional<QJsonObject> net);
    // Round trip to the session's server in ms (at least 1); 0 when it does not answer.
    QCoro::Task<int> ping(PanelSession s);
    QList<PanelMessage> cachedInbox(const PanelSession &s) const;

    static constexpr double HelloSkipSecs = 900;

    // The panel's answers, read strictly (see the operations above).
    // A greeting: whether it was accepted, and the inbox; nothing when the
    // answer's shape is wrong anywhere.
    static std::optional<std::pair<bool, QList<PanelMessage>>> readHello(const QByteArray &body);
    // An expiry lookup: nothing unless it says the user is expired.
    static std::optional<ExpiryAnswer> readExpired(const QByteArray &body);

private:
    QNetworkReply *post(const QUrl &url, const QJsonObject &body, int timeoutMs);

    QPointer<QNetworkAccessManager> m_nam;
    AppConfig m_app;
    Prefs *m_prefs;
    Keychain *m_keychain;
    Clock *m_clock;
    Timeouts m_timeouts;
    std::optional<PanelSession> m_active;
};
