#include "accountoverlaysmodel.h"

#include "appstate.h"
#include "clock.h"
#include "dates.h"
#include "lang.h"
#include "linkopener.h"

#include <climits>

std::optional<int> daysLeft(const std::optional<QDateTime> &date, qint64 nowMs)
{
    if (!date || !date->isValid())
        return std::nullopt;
    const qint64 exp = date->toMSecsSinceEpoch();
    if (exp < nowMs)
        return -1;
    qint64 diff = 0;
    if (__builtin_sub_overflow(exp, nowMs, &diff))
        return INT_MAX;
    return int(qMin(diff / 1000 / 86400, qint64(INT_MAX)));
}

QString dayPhrase(int n, const Lang &lang)
{
    if (n == 1)
        return lang.t(QStringLiteral("acct.day1"));
    return lang.t(QStringLiteral("acct.days")).replace(QStringLiteral("%d"), QString::number(n));
}

// ---- WhatsApp links ------------------------------------------------------------

WhatsAppLinks::WhatsAppLinks(AppState &app, LinkOpener &opener, QObject *parent)
    : QObject(parent), m_app(app), m_opener(opener)
{
    connect(&m_app, &AppState::configChanged, this, &WhatsAppLinks::changed);
}

QString WhatsAppLinks::pretty() const
{
    return m_app.waPretty();
}

QString WhatsAppLinks::link(const QString &user) const
{
    return m_app.waLink(user);
}

void WhatsAppLinks::open(const QString &user)
{
    m_opener.open(QUrl(link(user), QUrl::StrictMode));
}

// ---- overlays --------------------------------------------------------------------

AccountOverlaysModel::AccountOverlaysModel(AppState &app, Lang &lang, Clock *clock, LinkOpener &opener,
                                           QObject *parent)
    : QObject(parent), m_app(app), m_lang(lang), m_clock(clock), m_links(app, opener)
{
    connect(&m_app, &AppState::routeChanged, this, &AccountOverlaysModel::checkAccount);
    for (auto signal : {&AppState::routeChanged, &AppState::sessionChanged, &AppState::dialogsChanged})
        connect(&m_app, signal, this, &AccountOverlaysModel::changed);
    connect(&m_lang, &Lang::codeChanged, this, &AccountOverlaysModel::changed);
}

void AccountOverlaysModel::checkAccount()
{
    if (m_app.route().kind != Route::Kind::Home || !m_app.session())
        return;
    const SavedAccount &account = m_app.session()->account;
    if (m_app.isExpired(account.username, account.expDate)) {
        m_app.markExpired(account.username, account.expDate, account.serverName);
        return;
    }
    const std::optional<int> d = daysLeft(account.expDate, m_clock->nowMs());
    if (d && *d >= 0 && *d <= 2 && !m_app.soonShownToday()) {
        m_app.markSoonShown();
        setSoon(true);
    }
}

void AccountOverlaysModel::setSoon(bool on)
{
    if (m_soon == on)
        return;
    m_soon = on;
    emit changed();
}

std::optional<QDateTime> AccountOverlaysModel::sessionExp() const
{
    return m_app.session() ? m_app.session()->account.expDate : std::nullopt;
}

bool AccountOverlaysModel::bannerShown() const
{
    return m_soon && m_app.route().kind == Route::Kind::Home && !m_app.expired() && !m_app.showAccInfo()
           && m_app.session();
}

bool AccountOverlaysModel::infoShown() const
{
    return m_app.showAccInfo() && m_app.session();
}

bool AccountOverlaysModel::expiredShown() const
{
    return m_app.expired().has_value();
}

bool AccountOverlaysModel::qrShown() const
{
    return m_app.waQrUser().has_value();
}

bool AccountOverlaysModel::speedTestShown() const
{
    return m_app.speedTest();
}

QString AccountOverlaysModel::bannerTitle() const
{
    const int n = daysLeft(sessionExp(), m_clock->nowMs()).value_or(0);
    if (n < 1)
        return m_lang.t(QStringLiteral("acct.soonTodayT"));
    return m_lang.t(QStringLiteral("acct.soonT")).replace(QStringLiteral("%@"), dayPhrase(n, m_lang));
}

QString AccountOverlaysModel::bannerText() const
{
    return m_lang.t(QStringLiteral("acct.soonMsgAt")).replace(QStringLiteral("%@"), lumDateTime(sessionExp()));
}

namespace {
QVariantMap row(const QString &label, const QString &value, const char *tone = "text")
{
    return {{"label", label}, {"value", value}, {"tone", QString::fromLatin1(tone)}};
}
} // namespace

QVariantList AccountOverlaysModel::infoRows() const
{
    if (!m_app.session())
        return {};
    const SavedAccount &a = m_app.session()->account;
    const bool expired = m_app.isExpired(a.username, a.expDate);
    const std::optional<int> d = daysLeft(a.expDate, m_clock->nowMs());
    auto t = [this](const char *key) { return m_lang.t(QString::fromLatin1(key)); };
    QVariantList rows{
        row(t("acct.user"), a.username),
        row(t("acct.plan"), a.serverName),
        row(t("acct.status"), expired ? t("acct.expiredSt") : t("acct.active"), expired ? "danger" : "active"),
        row(t("acct.exp"), lumDateTime(a.expDate), expired ? "danger" : "text"),
    };
    if (d && *d >= 0)
        rows.append(row(t("acct.left"), *d == 0 ? t("acct.today") : dayPhrase(*d, m_lang)));
    rows.append(row(t("acct.version"), m_app.appVersion()));
    return rows;
}

QVariantList AccountOverlaysModel::expiredRows() const
{
    if (!m_app.expired())
        return {};
    const ExpiredInfo &info = *m_app.expired();
    QVariantList rows{row(m_lang.t(QStringLiteral("acct.user")), info.user)};
    if (!info.plan.isEmpty())
        rows.append(row(m_lang.t(QStringLiteral("acct.plan")), info.plan));
    if (info.exp)
        rows.append(row(m_lang.t(QStringLiteral("acc.expired")), lumDateTime(info.exp), "danger"));
    return rows;
}

QString AccountOverlaysModel::expiredUser() const
{
    return m_app.expired() ? m_app.expired()->user : QString();
}

QString AccountOverlaysModel::qrUser() const
{
    return m_app.waQrUser().value_or(QString());
}

void AccountOverlaysModel::closeBanner()
{
    setSoon(false);
}

void AccountOverlaysModel::renewFromBanner()
{
    setSoon(false);
    if (m_app.session())
        m_app.showWaQr(m_app.session()->account.username);
}

void AccountOverlaysModel::closeInfo()
{
    m_app.setShowAccInfo(false);
}

void AccountOverlaysModel::renewFromInfo()
{
    const QString user = m_app.session() ? m_app.session()->account.username : QString();
    m_app.setShowAccInfo(false);
    m_app.showWaQr(user);
}

void AccountOverlaysModel::closeExpired()
{
    m_app.clearExpired();
}

void AccountOverlaysModel::closeQr()
{
    m_app.clearWaQr();
}

void AccountOverlaysModel::closeSpeedTest()
{
    m_app.setSpeedTest(false);
}

bool AccountOverlaysModel::escape()
{
    if (speedTestShown())
        closeSpeedTest();
    else if (qrShown())
        closeQr();
    else if (expiredShown())
        closeExpired();
    else if (infoShown())
        closeInfo();
    else
        return false;
    return true;
}
