#include "appstate.h"

#include "accountstore.h"
#include "clock.h"
#include "contentstore.h"
#include "keychain.h"
#include "lang.h"
#include "library.h"
#include "messagebook.h"
#include "panelapi.h"
#include "prefs.h"
#include "remoteconfig.h"
#include "xtreamclient.h"

#include <QPointer>

namespace {
const QString SeenKey = QStringLiteral("lum.msg.seen");
const QString ReadKey = QStringLiteral("lum.msg.read");
const QString DeletedKey = QStringLiteral("lum.msg.deleted");
const QString SoonKey = QStringLiteral("lum.soon.day");
const QString EngineKey = QStringLiteral("lum.engine");

PanelSession panelSession(const Session &s)
{
    return PanelSession{s.account, s.server};
}

SignInInfo signInInfo(const AccountInfo &info)
{
    return SignInInfo{info.server.id, info.server.name, info.expDate};
}

QVariant dateOrNull(const std::optional<QDateTime> &d)
{
    return d ? QVariant(*d) : QVariant();
}

QVariantList messagesForQml(const QList<PanelMessage> &list)
{
    QVariantList out;
    for (const PanelMessage &m : list)
        out.append(m.toJson().toVariantMap());
    return out;
}

QList<qint64> idList(const QVariantList &ids)
{
    QList<qint64> out;
    for (const QVariant &v : ids)
        out.append(v.toLongLong());
    return out;
}
} // namespace

QString Route::name() const
{
    switch (kind) {
    case Kind::Login: return QStringLiteral("login");
    case Kind::Entering: return QStringLiteral("entering");
    case Kind::Section: return QStringLiteral("section");
    case Kind::Intro: return QStringLiteral("intro");
    case Kind::Accounts: return QStringLiteral("accounts");
    case Kind::Home: return QStringLiteral("home");
    }
    return {};
}

AppState::AppState(const Services &services, AppConfig app, QObject *parent)
    : QObject(parent), m_s(services), m_app(std::move(app))
{
    m_seen = MessageBook::loadIds(m_s.prefs, SeenKey);
    m_read = MessageBook::loadIds(m_s.prefs, ReadKey);
    m_deleted = MessageBook::loadIds(m_s.prefs, DeletedKey);
    connect(m_s.remote, &RemoteConfig::changed, this, &AppState::configChanged);
    connect(m_s.remote, &RemoteConfig::changed, this, &AppState::messagesChanged);
    connect(m_s.accounts, &AccountStore::accountsChanged, this, &AppState::messagesChanged);
}

qint64 AppState::nowSecs() const
{
    return m_s.clock->nowSecs();
}

// ---- route and session ------------------------------------------------------

void AppState::setRoute(const Route &r)
{
    if (r == m_route)
        return;
    m_route = r;
    emit routeChanged();
}

void AppState::setVerifying(bool on)
{
    if (m_verifying == on)
        return;
    m_verifying = on;
    emit verifyingChanged();
}

void AppState::setInbox(const QList<PanelMessage> &inbox)
{
    m_inbox = inbox;
    emit inboxChanged();
    emit messagesChanged();
}

void AppState::afterIntro()
{
    if (m_afterIntroDone || m_closing)
        return;
    m_afterIntroDone = true;
    const QList<SavedAccount> &list = m_s.accounts->accounts();
    if (!list.isEmpty()) {
        const SavedAccount first = list.first();
        if (m_s.keychain->get(first.idText())) {
            setVerifying(true);
            runAfterIntro(first);
            return;
        }
    }
    setRoute(list.isEmpty() ? Route::login(false) : Route::accounts());
}

QCoro::Task<void> AppState::runAfterIntro(SavedAccount account)
{
    QPointer<AppState> self(this);
    const auto result = co_await enter(account);
    if (!self)
        co_return;
    if (!result.ok()) {
        co_await handleExpired(result.error(), account.username, account);
        if (!self)
            co_return;
        setRoute(Route::accounts());
    }
    setVerifying(false);
}

QCoro::Task<XtreamResult<bool>> AppState::enter(SavedAccount account)
{
    QPointer<AppState> self(this);
    const std::optional<QString> password = m_s.keychain->get(account.idText());
    if (!password)
        co_return XtreamError::badLogin;
    co_await m_s.remote->refresh();
    if (!self)
        co_return XtreamError::network;
    const Credentials creds{account.username, *password};
    const auto result = co_await XtreamClient::login(m_s.xtream, creds, m_s.remote->config().servers,
                                                     account.serverId);
    if (!self)
        co_return XtreamError::network;
    if (!result.ok())
        co_return result.error();
    const AccountInfo &info = *result;
    m_s.accounts->touch(account, signInInfo(info));
    m_expiredUsers.remove(account.username.toLower());
    SavedAccount current = account;
    current.expDate = info.expDate;
    current.serverId = info.server.id;
    current.serverName = info.server.name;
    auto starting = start(Session{current, creds, info.server});
    co_await starting;
    co_return true;
}

QCoro::Task<XtreamResult<bool>> AppState::login(QString username, QString password, bool remember)
{
    QPointer<AppState> self(this);
    co_await m_s.remote->refresh();
    if (!self)
        co_return XtreamError::network;
    const QString name = AccountStore::trimBlanks(username);
    const std::optional<QString> preferred = m_s.accounts->lastServer(name);
    const Credentials creds{name, password};
    const auto result = co_await XtreamClient::login(m_s.xtream, creds, m_s.remote->config().servers, preferred);
    if (!self)
        co_return XtreamError::network;
    if (!result.ok())
        co_return result.error();
    const AccountInfo &info = *result;
    SavedAccount account;
    if (remember) {
        account = m_s.accounts->upsert(name, password, signInInfo(info));
    } else {
        account.id = QUuid::createUuid();
        account.username = name;
        account.serverId = info.server.id;
        account.serverName = info.server.name;
        account.expDate = info.expDate;
        account.lastUsed = m_s.clock->now();
    }
    // A user who just signed in is not expired, whatever an earlier failure said.
    m_expiredUsers.remove(name.toLower());
    auto starting = start(Session{account, creds, info.server});
    co_await starting;
    co_return true;
}

QCoro::Task<void> AppState::start(Session session)
{
    QPointer<AppState> self(this);
    const quint64 generation = ++m_sessionGeneration;
    m_session = session;
    emit sessionChanged();
    // Home comes once the cached catalogs are in (read off the main thread),
    // so it never offers to download a section that is already on disk.
    auto attaching = m_s.content->attach(session);
    m_s.library->attach(session.accountKey());
    setInbox(m_s.panel->cachedInbox(panelSession(session)));
    m_s.panel->setActive(panelSession(session));
    greet(session);
    co_await attaching;
    if (!self || generation != m_sessionGeneration)
        co_return;
    setRoute(Route::home());
}

QCoro::Task<void> AppState::greet(Session session)
{
    QPointer<AppState> self(this);
    const quint64 generation = m_sessionGeneration;
    const QList<PanelMessage> inbox = co_await m_s.panel->hello(panelSession(session), false);
    // A greeting that ends after its session did must not show that session's inbox.
    if (self && generation == m_sessionGeneration)
        setInbox(inbox);
}

QCoro::Task<void> AppState::greetAgain()
{
    if (m_session)
        co_await greet(*m_session);
}

void AppState::signOut(bool toLogin, bool bye)
{
    if (bye)
        m_s.panel->bye();
    m_s.panel->setActive(std::nullopt);
    ++m_sessionGeneration;
    m_session.reset();
    emit sessionChanged();
    setInbox({});
    const bool anySaved = m_s.accounts->count() > 0;
    if (toLogin || !anySaved)
        setRoute(Route::login(anySaved));
    else
        setRoute(Route::accounts());
}

// ---- screens ----------------------------------------------------------------

void AppState::goSection(const QString &section)
{
    if (auto s = sectionFromName(section))
        setRoute(Route::inSection(*s));
}

std::optional<SavedAccount> AppState::savedAccount(const QString &id) const
{
    for (const SavedAccount &a : m_s.accounts->accounts())
        if (a.idText() == id.toUpper() || a.id.toString(QUuid::WithoutBraces) == id)
            return a;
    return std::nullopt;
}

void AppState::goEntering(const QString &accountId)
{
    if (auto a = savedAccount(accountId))
        setRoute(Route::entering(*a));
}

// ---- engine and dialogs -------------------------------------------------------

int AppState::engineRaw() const
{
    return int(qBound(qint64(INT_MIN), m_s.prefs->integer(EngineKey, 0), qint64(INT_MAX)));
}

void AppState::setEngineRaw(int raw)
{
    m_s.prefs->setInteger(EngineKey, raw);
    emit engineChanged();
}

QString AppState::engineTitle(int raw) const
{
    switch (engineFromRaw(raw)) {
    case PlayerEngine::Apple: return m_s.lang->t(QStringLiteral("player.apple"));
    case PlayerEngine::Vlc: return m_s.lang->t(QStringLiteral("player.vlc"));
    case PlayerEngine::Auto: break;
    }
    return m_s.lang->t(QStringLiteral("player.auto"));
}

void AppState::setShowAccInfo(bool on)
{
    if (m_showAccInfo == on)
        return;
    m_showAccInfo = on;
    emit dialogsChanged();
}

void AppState::setSpeedTest(bool on)
{
    if (m_speedTest == on)
        return;
    m_speedTest = on;
    emit dialogsChanged();
}

void AppState::clearExpired()
{
    m_expired.reset();
    emit dialogsChanged();
}

void AppState::showWaQr(const QString &user)
{
    m_waQrUser = user;
    emit dialogsChanged();
}

void AppState::clearWaQr()
{
    m_waQrUser.reset();
    emit dialogsChanged();
}

// ---- expiry -------------------------------------------------------------------

void AppState::markExpired(const QString &user, const std::optional<QDateTime> &exp, const QString &plan)
{
    m_expiredUsers.insert(user.toLower());
    m_expired = ExpiredInfo{user, plan, exp};
    emit dialogsChanged();
}

bool AppState::isExpired(const QString &user, const std::optional<QDateTime> &exp) const
{
    if (m_expiredUsers.contains(user.toLower()))
        return true;
    if (!exp)
        return false;
    return exp->toMSecsSinceEpoch() < m_s.clock->nowMs();
}

bool AppState::isExpiredAt(const QString &user, const QVariant &exp) const
{
    const QDateTime d = exp.toDateTime();
    return isExpired(user, d.isValid() ? std::optional<QDateTime>(d) : std::nullopt);
}

QCoro::Task<bool> AppState::handleExpired(XtreamError error, QString user, std::optional<SavedAccount> saved)
{
    QPointer<AppState> self(this);
    if (error == XtreamError::expired) {
        markExpired(user, saved ? saved->expDate : std::nullopt, saved ? saved->serverName : QString());
        co_return true;
    }
    if (error != XtreamError::badLogin)
        co_return false;
    if (saved && saved->expDate && saved->expDate->toMSecsSinceEpoch() < m_s.clock->nowMs()) {
        markExpired(user, saved->expDate, saved->serverName);
        co_return true;
    }
    const auto answer = co_await m_s.panel->checkExpired(user);
    if (!self || !answer)
        co_return false;
    markExpired(user, answer->exp, answer->plan);
    co_return true;
}

// ---- WhatsApp -------------------------------------------------------------------

QString AppState::waNumber() const
{
    return WhatsApp::number(m_s.remote->config().whatsapp, m_app.whatsappDefault);
}

QString AppState::waPretty() const
{
    return WhatsApp::pretty(waNumber());
}

QString AppState::waLink(const QString &user) const
{
    const QString text = user.isEmpty()
                             ? m_s.lang->t(QStringLiteral("acct.newMsg"))
                             : m_s.lang->t(QStringLiteral("acct.waMsg")).replace(QStringLiteral("%@"), user);
    return WhatsApp::link(m_app.waLinkBase, waNumber(), text, m_app.whatsappDefault).toString(QUrl::FullyEncoded);
}

// ---- messages ---------------------------------------------------------------------

QList<PanelMessage> AppState::beforeMessages() const
{
    QSet<QString> servers;
    for (const SavedAccount &a : m_s.accounts->accounts())
        servers.insert(a.serverId);
    return MessageBook::before(m_s.remote->config().messages, servers, m_deleted, nowSecs());
}

QList<PanelMessage> AppState::afterMessages() const
{
    const std::optional<QString> server = m_session ? std::optional<QString>(m_session->server.id) : std::nullopt;
    return MessageBook::after(m_inbox, m_s.remote->config().messages, server, m_deleted, nowSecs());
}

QList<PanelMessage> AppState::unseen(const QList<PanelMessage> &list) const
{
    QList<PanelMessage> out;
    for (const PanelMessage &m : list)
        if (!m_seen.contains(m.id))
            out.append(m);
    return out;
}

int AppState::unread(const QList<PanelMessage> &list) const
{
    int n = 0;
    for (const PanelMessage &m : list)
        if (!m_read.contains(m.id))
            ++n;
    return n;
}





void AppState::addIds(QSet<qint64> &set, const QString &key, const QList<qint64> &ids)
{
    for (qint64 id : ids)
        set.insert(id);
    MessageBook::saveIds(m_s.prefs, key, set);
    emit messagesChanged();
}

namespace {
QList<qint64> idsOf(const QList<PanelMessage> &list)
{
    QList<qint64> out;
    for (const PanelMessage &m : list)
        out.append(m.id);
    return out;
}
} // namespace

void AppState::markSeen(const QList<qint64> &ids) { addIds(m_seen, SeenKey, ids); }
void AppState::markRead(const QList<PanelMessage> &list) { addIds(m_read, ReadKey, idsOf(list)); }
void AppState::clearMessages(const QList<PanelMessage> &list) { addIds(m_deleted, DeletedKey, idsOf(list)); }
void AppState::deleteMessage(qint64 id) { addIds(m_deleted, DeletedKey, {id}); }
void AppState::markSeenIds(const QVariantList &ids) { addIds(m_seen, SeenKey, idList(ids)); }
void AppState::markReadIds(const QVariantList &ids) { addIds(m_read, ReadKey, idList(ids)); }
void AppState::clearMessageIds(const QVariantList &ids) { addIds(m_deleted, DeletedKey, idList(ids)); }

QString AppState::dayText() const
{
    return m_s.clock->now().toLocalTime().toString(QStringLiteral("yyyyMMdd"));
}

bool AppState::soonShownToday() const
{
    const auto stored = m_s.prefs->string(SoonKey);
    return stored && *stored == dayText();
}

void AppState::markSoonShown()
{
    m_s.prefs->setString(SoonKey, dayText());
}

// ---- QML views of the state ---------------------------------------------------------

QString AppState::routeKey() const
{
    switch (m_route.kind) {
    case Route::Kind::Login: return m_route.fromAccounts ? QStringLiteral("login:back") : QStringLiteral("login");
    case Route::Kind::Entering: return QStringLiteral("entering:") + m_route.account.idText();
    case Route::Kind::Section: return QStringLiteral("section:") + sectionName(m_route.section);
    default: return m_route.name();
    }
}

QVariantMap AppState::routeAccount() const
{
    return m_route.kind == Route::Kind::Entering ? m_route.account.toVariant() : QVariantMap();
}

QString AppState::routeSection() const
{
    return m_route.kind == Route::Kind::Section ? sectionName(m_route.section) : QString();
}

QVariantMap AppState::sessionAccount() const
{
    return m_session ? m_session->account.toVariant() : QVariantMap();
}

QString AppState::sessionServerName() const
{
    return m_session ? m_session->server.name : QString();
}

QVariantList AppState::inboxForQml() const
{
    return messagesForQml(m_inbox);
}


QVariantList AppState::beforeForQml() const { return messagesForQml(beforeMessages()); }
QVariantList AppState::afterForQml() const { return messagesForQml(afterMessages()); }

QVariantList AppState::unseenIds(const QVariantList &ids) const
{
    QVariantList out;
    for (qint64 id : idList(ids))
        if (!m_seen.contains(id))
            out.append(id);
    return out;
}

int AppState::unreadCount(const QVariantList &ids) const
{
    int n = 0;
    for (qint64 id : idList(ids))
        if (!m_read.contains(id))
            ++n;
    return n;
}




QVariant AppState::expiredForQml() const
{
    if (!m_expired)
        return QVariant();
    return QVariantMap{{"user", m_expired->user}, {"plan", m_expired->plan}, {"exp", dateOrNull(m_expired->exp)}};
}

QVariant AppState::waQrUserForQml() const
{
    return m_waQrUser ? QVariant(*m_waQrUser) : QVariant();
}
