#pragma once

#include "appconfig.h"
#include "panelrecords.h"
#include "route.h"
#include "session.h"
#include "xtreamerror.h"

#include <QObject>
#include <QSet>
#include <QVariant>
#include <qcorotask.h>

class AccountStore;
class Clock;
class ContentStore;
class Keychain;
class Lang;
class Library;
class PanelAPI;
class Prefs;
class RemoteConfig;
class XtreamSession;

// The one app-wide state: the screen to show, the signed-in session and its
// inbox, the dialog switches, expired accounts and the operator's messages.
// Carries the sign-in flow. Lives on the main thread.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString routeName READ routeName NOTIFY routeChanged)
    // Names the screen and its payload: a new key builds a new screen.
    Q_PROPERTY(QString routeKey READ routeKey NOTIFY routeChanged)
    Q_PROPERTY(bool routeFromAccounts READ routeFromAccounts NOTIFY routeChanged)
    Q_PROPERTY(QVariantMap routeAccount READ routeAccount NOTIFY routeChanged)
    Q_PROPERTY(QString routeSection READ routeSection NOTIFY routeChanged)
    Q_PROPERTY(bool verifying READ verifying NOTIFY verifyingChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY sessionChanged)
    Q_PROPERTY(QVariantMap sessionAccount READ sessionAccount NOTIFY sessionChanged)
    Q_PROPERTY(QString sessionServerName READ sessionServerName NOTIFY sessionChanged)
    Q_PROPERTY(QVariantList inbox READ inboxForQml NOTIFY inboxChanged)
    Q_PROPERTY(int engineRaw READ engineRaw WRITE setEngineRaw NOTIFY engineChanged)
    Q_PROPERTY(bool showAccInfo READ showAccInfo WRITE setShowAccInfo NOTIFY dialogsChanged)
    Q_PROPERTY(QVariant expired READ expiredForQml NOTIFY dialogsChanged)
    Q_PROPERTY(QVariant waQrUser READ waQrUserForQml NOTIFY dialogsChanged)
    Q_PROPERTY(bool speedTest READ speedTest WRITE setSpeedTest NOTIFY dialogsChanged)
    Q_PROPERTY(QString waNumber READ waNumber NOTIFY configChanged)
    Q_PROPERTY(QString waPretty READ waPretty NOTIFY configChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // The operator's web address shown under the logos (a build setting).
    Q_PROPERTY(QString webAddress READ webAddress CONSTANT)
    // The notices of the sign-in and accounts screens, and the messages after sign-in
    // (maps with the message's JSON keys), with the ids already shown, read or deleted.
    Q_PROPERTY(QVariantList beforeMessages READ beforeForQml NOTIFY messagesChanged)
    Q_PROPERTY(QVariantList afterMessages READ afterForQml NOTIFY messagesChanged)

public:
    struct Services
    {
        Prefs *prefs = nullptr;
        RemoteConfig *remote = nullptr;
        AccountStore *accounts = nullptr;
        Keychain *keychain = nullptr;
        ContentStore *content = nullptr;
        Library *library = nullptr;
        PanelAPI *panel = nullptr;
        XtreamSession *xtream = nullptr;
        Lang *lang = nullptr;
        Clock *clock = nullptr;
    };

    AppState(const Services &services, AppConfig app, QObject *parent = nullptr);

    // ---- route and session --------------------------------------------------
    const Route &route() const { return m_route; }
    void setRoute(const Route &r);
    const std::optional<Session> &session() const { return m_session; }
    const QList<PanelMessage> &inbox() const { return m_inbox; }
    bool verifying() const { return m_verifying; }

    // After the intro: enters the most recent saved account in the background
    // when its password is stored; else the login form or the accounts screen.
    // Acts once per run, and never once the program is closing (a rebuilt or
    // torn-down intro may finish again).
    Q_INVOKABLE void afterIntro();
    // The program is closing: nothing starts a sign-in any more.
    void setClosing() { m_closing = true; }
    // Signs in with a saved account and its stored password.
    QCoro::Task<XtreamResult<bool>> enter(SavedAccount account);
    // Signs in with typed credentials; `remember` saves the account and password.
    QCoro::Task<XtreamResult<bool>> login(QString username, QString password, bool remember);
    Q_INVOKABLE void signOut(bool toLogin, bool bye);
    // Greets the panel for the current session again (at most once per 900 s,
    // else the cached inbox); the answer is applied only while that session is current.
    QCoro::Task<void> greetAgain();

    // ---- what the screens call from QML --------------------------------------
    Q_INVOKABLE void goHome() { setRoute(Route::home()); }
    Q_INVOKABLE void goAccounts() { setRoute(Route::accounts()); }
    Q_INVOKABLE void goLogin(bool fromAccounts) { setRoute(Route::login(fromAccounts)); }
    Q_INVOKABLE void goSection(const QString &section);
    Q_INVOKABLE void goEntering(const QString &accountId);

    // ---- engine and dialogs --------------------------------------------------
    int engineRaw() const;
    void setEngineRaw(int raw);
    PlayerEngine engine() const { return engineFromRaw(engineRaw()); }
    Q_INVOKABLE QString engineTitle(int raw) const;
    bool showAccInfo() const { return m_showAccInfo; }
    void setShowAccInfo(bool on);
    bool speedTest() const { return m_speedTest; }
    void setSpeedTest(bool on);
    const std::optional<ExpiredInfo> &expired() const { return m_expired; }
    Q_INVOKABLE void clearExpired();
    const std::optional<QString> &waQrUser() const { return m_waQrUser; }
    Q_INVOKABLE void showWaQr(const QString &user);
    Q_INVOKABLE void clearWaQr();

    // ---- expiry -------------------------------------------------------------
    const QSet<QString> &expiredUsers() const { return m_expiredUsers; }
    void markExpired(const QString &user, const std::optional<QDateTime> &exp, const QString &plan);
    bool isExpired(const QString &user, const std::optional<QDateTime> &exp) const;
    // For QML: `exp` a date, or null when unknown.
    Q_INVOKABLE bool isExpiredAt(const QString &user, const QVariant &exp) const;
    // Opens the expired-account dialog when the failure means the account expired.
    QCoro::Task<bool> handleExpired(XtreamError error, QString user, std::optional<SavedAccount> saved);

    // ---- WhatsApp ------------------------------------------------------------
    QString waNumber() const;
    QString waPretty() const;
    // Renewal link for `user`, or the new-account link when empty.
    Q_INVOKABLE QString waLink(const QString &user = QString()) const;

    // ---- messages -------------------------------------------------------------
    QList<PanelMessage> beforeMessages() const;
    QList<PanelMessage> afterMessages() const;
    QList<PanelMessage> unseen(const QList<PanelMessage> &list) const;
    int unread(const QList<PanelMessage> &list) const;
    void markSeen(const QList<qint64> &ids);
    void markRead(const QList<PanelMessage> &list);
    void clearMessages(const QList<PanelMessage> &list);
    Q_INVOKABLE void deleteMessage(qint64 id);
    const QSet<qint64> &seenMsgs() const { return m_seen; }
    const QSet<qint64> &readMsgs() const { return m_read; }
    const QSet<qint64> &deletedMsgs() const { return m_deleted; }
    Q_INVOKABLE bool soonShownToday() const;
    Q_INVOKABLE void markSoonShown();
    // For QML, over lists of message ids.
    Q_INVOKABLE QVariantList unseenIds(const QVariantList &ids) const;
    Q_INVOKABLE int unreadCount(const QVariantList &ids) const;
    Q_INVOKABLE void markSeenIds(const QVariantList &ids);
    Q_INVOKABLE void markReadIds(const QVariantList &ids);
    Q_INVOKABLE void clearMessageIds(const QVariantList &ids);

    QString appVersion() const { return m_app.appVersion; }
    QString webAddress() const { return m_app.webAddress; }

signals:
    void routeChanged();
    void verifyingChanged();
    void sessionChanged();
    void inboxChanged();
    void engineChanged();
    void dialogsChanged();
    void configChanged();
    void messagesChanged();

private:
    QCoro::Task<void> start(Session session);
    QCoro::Task<void> greet(Session session);
    QCoro::Task<void> runAfterIntro(SavedAccount account);
    std::optional<SavedAccount> savedAccount(const QString &id) const;
    void setInbox(const QList<PanelMessage> &inbox);
    void addIds(QSet<qint64> &set, const QString &key, const QList<qint64> &ids);
    void setVerifying(bool on);
    qint64 nowSecs() const;
    QString dayText() const;

    QString routeName() const { return m_route.name(); }
    QString routeKey() const;
    bool routeFromAccounts() const { return m_route.fromAccounts; }
    QVariantMap routeAccount() const;
    QString routeSection() const;
    bool signedIn() const { return m_session.has_value(); }
    QVariantMap sessionAccount() const;
    QString sessionServerName() const;
    QVariantList inboxForQml() const;
    QVariantList beforeForQml() const;
    QVariantList afterForQml() const;
    QVariant expiredForQml() const;
    QVariant waQrUserForQml() const;

    Services m_s;
    AppConfig m_app;
    Route m_route;
    std::optional<Session> m_session;
    // Bumped by every start and sign-out: a greeting for an older session is dropped.
    quint64 m_sessionGeneration = 0;
    QList<PanelMessage> m_inbox;
    bool m_verifying = false;
    bool m_afterIntroDone = false;
    bool m_closing = false;
    bool m_showAccInfo = false;
    bool m_speedTest = false;
    std::optional<ExpiredInfo> m_expired;
    std::optional<QString> m_waQrUser;
    QSet<QString> m_expiredUsers;
    QSet<qint64> m_seen;
    QSet<qint64> m_read;
    QSet<qint64> m_deleted;
};
