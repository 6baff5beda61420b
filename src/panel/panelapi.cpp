/*
 * Sends JSON requests to the panel, reads its answers and keeps the last accepted inbox in the
 * preferences. Requests to the panel go through post(); hello() and beat() share baseBody() and
 * the same address, beat() using the session given to setActive(). checkExpired() and hello() test
 * the reply with answered() before parsing it, and fall back to an empty result or the cached
 * inbox. ping() builds its own request, as it goes to the session's server and not to the panel.
 */
#include "panelapi.h"

#include "cappednetwork.h"
#include "clock.h"
#include "keychain.h"
#include "prefs.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <cmath>
#include <qcoronetwork.h>

namespace {

const QString DeviceIdKey = QStringLiteral("device-id");

QString helloKey(const PanelSession &s)
{
    // The key holds the account, so one account's greeting time does not hold back another's. The
    // inbox is stored under the same key with ".inbox" added.
    return QStringLiteral("lum.hello.") + s.account.accountKey();
}

// JSON cannot hold a number that is not finite; such a body is not sent.
bool allFinite(const QJsonValue &v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble());
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            if (!allFinite(e))
                return false;
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allFinite(it.value()))
                return false;
    }
    // Strings, booleans and null hold no number; empty arrays and objects pass too.
    return true;
}

std::optional<QList<PanelMessage>> decodeMessages(const QJsonValue &v)
{
    // All or nothing: one message that cannot be decoded rejects the list. An empty array is valid
    // and gives an empty list, which callers can tell from nullopt.
    if (!v.isArray())
        return std::nullopt;
    QList<PanelMessage> out;
    for (const QJsonValue &e : v.toArray()) {
        auto m = PanelMessage::fromJson(e);
        if (!m)
            return std::nullopt;
        out.append(*m);
    }
    return out;
}

// The panel's status is never looked at: any HTTP answer counts, only a
// transport failure or a time-out does not.
bool answered(QNetworkReply *reply)
{
    // A status can arrive before the transfer is cancelled or times out, so those errors are ruled
    // out separately. A 404 or 500 still passes.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
           && reply->error() != QNetworkReply::OperationCanceledError
           && reply->error() != QNetworkReply::TimeoutError
           && !CappedNetworkAccessManager::answerTooLarge(reply);
}

} // namespace

PanelAPI::PanelAPI(QNetworkAccessManager *nam, AppConfig app, Prefs *prefs, Keychain *keychain, Clock *clock,
                   QObject *parent)
    : QObject(parent), m_nam(nam), m_app(std::move(app)), m_prefs(prefs), m_keychain(keychain), m_clock(clock)
{
}

QString PanelAPI::deviceId()
{
    LocalVault &vault = m_keychain->vault();
    if (auto id = vault.get(DeviceIdKey))
        return *id;
    // A random identifier is made only when neither the vault nor the legacy entry holds one.
    const std::optional<QString> legacy = m_keychain->legacyGet(DeviceIdKey);
    const QString candidate = legacy ? *legacy : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString stored;
    // The lookup is repeated inside update() because another caller may have stored an identifier
    // since get(). The stored one wins, so both callers return the same value.
    const bool written = vault.update([&](LocalVault::Map &map) {
        auto it = map.constFind(DeviceIdKey);
        if (it != map.constEnd()) {
            stored = it.value(); // another request stored one meanwhile
        } else {
            map.insert(DeviceIdKey, candidate);
            stored = candidate;
        }
    });
    // The legacy entry goes only once the vault was written with that same identifier; after a
    // failed write it is still there for the next call.
    if (legacy && written && stored == *legacy)
        m_keychain->legacyRemove(DeviceIdKey);
    return stored;
}

QJsonObject PanelAPI::baseBody(const PanelSession &s)
{
    qint64 exp = 0;
    if (s.account.expDate) {
        const double secs = double(s.account.expDate->toMSecsSinceEpoch()) / 1000.0;
        // The bound keeps the value within qint64 (about 9.22e18), since converting a larger
        // double is undefined. 1500 ms becomes 1 second, and an account without an expiry sends 0.
        if (std::isfinite(secs) && std::fabs(secs) < 9.2e18)
            exp = qint64(std::trunc(secs));
    }
    return QJsonObject{
        {"device_id", deviceId()},
        {"user", s.account.username},
        {"server_id", s.server.id},
        // The panel tells platforms apart by these two; it knows these values.
        {"platform", "mac"},
        {"model", "Mac"},
        {"exp_date", double(exp)},
        {"fcm_token", m_prefs->string(QStringLiteral("lum.fcmToken"), QString())},
        {"app_version", m_app.appVersion},
    };
}

QNetworkReply *PanelAPI::post(const QUrl &url, const QJsonObject &body, int timeoutMs)
{
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    req.setRawHeader("X-Lumora-Key", m_app.panelKey.toUtf8());
    // Redirects are followed, except from https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(timeoutMs);
    // When a number is not finite the request still goes out, with an empty body, so callers have
    // a reply to wait for.
    const QByteArray data = allFinite(body) ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray();
    return m_nam->post(req, data);
}

QCoro::Task<std::optional<ExpiryAnswer>> PanelAPI::checkExpired(QString user)
{
    if (!m_nam)
        co_return std::nullopt;
    QNetworkReply *reply = post(m_app.expiredURL(), QJsonObject{{"user", user}, {"device_id", deviceId()}},
                                m_timeouts.expiredMs);
    co_await reply;
    // No member is read from here on. Code that reads one would need the check hello() makes, as
    // the object can be destroyed during the wait.
    reply->deleteLater();
    if (!answered(reply))
        co_return std::nullopt;
    co_return readExpired(reply->readAll());
}

std::optional<ExpiryAnswer> PanelAPI::readExpired(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue expired = o.value("expired");
    if (!expired.isBool() || !expired.toBool())
        return std::nullopt;
    ExpiryAnswer a;
    const QJsonValue exp = o.value("exp");
    // The panel gives seconds: 1.5 becomes 1500 ms. Below 1e13 the product stays under 1e16, well
    // within qint64. A value out of range leaves exp empty, but the user still counts as expired.
    if (exp.isDouble() && std::isfinite(exp.toDouble()) && exp.toDouble() > 0 && exp.toDouble() < 1e13)
        a.exp = QDateTime::fromMSecsSinceEpoch(qint64(exp.toDouble() * 1000.0), Qt::UTC);
    const QJsonValue plan = o.value("plan");
    if (plan.isString())
        a.plan = plan.toString();
    return a;
}

// The greeting's answer: "ok" required boolean; "inbox" messages or null;
// "config_version" integer or null. Anything else spoils the whole answer.
std::optional<std::pair<bool, QList<PanelMessage>>> PanelAPI::readHello(const QByteArray &body)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue ok = o.value("ok");
    if (!ok.isBool())
        return std::nullopt;
    QList<PanelMessage> inbox;
    const QJsonValue in = o.value("inbox");
    // Absent and null both mean an empty inbox, which hello() then stores over the cached one.
    if (!in.isUndefined() && !in.isNull()) {
        auto list = decodeMessages(in);
        if (!list)
            return std::nullopt;
        inbox = *list;
    }
    const QJsonValue cv = o.value("config_version");
    // The version is only checked for its shape; its value is not returned.
    if (!cv.isUndefined() && !cv.isNull() && !JsonStrict::integer(cv))
        return std::nullopt;
    return std::make_pair(ok.toBool(), inbox);
}

QCoro::Task<QList<PanelMessage>> PanelAPI::hello(PanelSession s, bool force)
{
    QPointer<PanelAPI> self(this);
    const QString key = helloKey(s);
    const double now = double(m_clock->nowMs()) / 1000.0;
    double last = m_prefs->real(key, 0);
    // With now at 1000, a stored 1500 still counts as recent and skips the greeting, while 2000 is
    // more than 900 ahead, is dropped, and the greeting goes out.
    if (last - now > HelloSkipSecs)
        last = 0; // a time far in the future would block every greeting until then
    if (!force && now - last < HelloSkipSecs)
        co_return cachedInbox(s);
    if (!m_nam)
        co_return cachedInbox(s);

    QNetworkReply *reply = post(m_app.helloURL(), baseBody(s), m_timeouts.helloMs);
    co_await reply;
    reply->deleteLater();
    // Without the object its preferences are out of reach, so not even the cached inbox can be
    // returned.
    if (!self)
        co_return {};
    if (!answered(reply))
        co_return cachedInbox(s);
    const auto answer = readHello(reply->readAll());
    // A refused or malformed answer leaves the stored time alone, so the next call tries again
    // without a pause.
    if (!answer || !answer->first)
        co_return cachedInbox(s);

    // The clock is read again, so the 900 seconds run from the answer and not from the request.
    m_prefs->setReal(key, double(m_clock->nowMs()) / 1000.0);
    QJsonArray a;
    for (const PanelMessage &m : answer->second)
        a.append(m.toJson());
    m_prefs->setJson(key + QStringLiteral(".inbox"), a);
    co_return answer->second;
}

QList<PanelMessage> PanelAPI::cachedInbox(const PanelSession &s) const
{
    const auto inbox = m_prefs->jsonArray(helloKey(s) + QStringLiteral(".inbox"));
    if (!inbox)
        return {};
    // A stored inbox that no longer decodes reads as empty, like a missing one.
    return decodeMessages(*inbox).value_or(QList<PanelMessage>());
}

QCoro::Task<void> PanelAPI::bye()
{
    if (!m_nam)
        co_return;
    QNetworkReply *reply = post(m_app.byeURL(), QJsonObject{{"device_id", deviceId()}}, m_timeouts.byeMs);
    // The answer is not looked at; waiting only lets the caller know when the request is over.
    co_await reply;
    reply->deleteLater();
}

QCoro::Task<void> PanelAPI::beat(QJsonObject playing, std::optional<QJsonObject> net)
{
    if (!m_active || !m_nam)
        co_return;
    // The body is complete before the wait, so a setActive() meanwhile does not change what this
    // beat reports.
    QJsonObject body = baseBody(*m_active);
    body.insert("playing", playing);
    if (net)
        body.insert("net", *net);
    QNetworkReply *reply = post(m_app.helloURL(), body, m_timeouts.beatMs);
    co_await reply;
    reply->deleteLater();
}

QCoro::Task<int> PanelAPI::ping(PanelSession s)
{
    const QUrl url(s.server.base() + QStringLiteral("/player_api.php"));
    if (!url.isValid() || url.host().isEmpty() || !m_nam)
        co_return 0;
    QNetworkRequest req(url);
    // An answer from a cache would time the cache instead of the server.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(m_timeouts.pingMs);
    req.setRawHeader("User-Agent", m_app.userAgent());
    QElapsedTimer timer;
    timer.start();
    // HEAD brings back no body, so a long answer does not add download time.
    QNetworkReply *reply = m_nam->head(req);
    co_await reply;
    reply->deleteLater();
    if (!answered(reply))
        co_return 0;
    // An answer in under a millisecond would read as 0, the value for no answer, so it is raised
    // to 1.
    co_return int(qMax<qint64>(1, timer.elapsed()));
}
