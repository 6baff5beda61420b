/*
 * Keeps a configuration current from two sources: the constructor reads the cached JSON, and
 * refresh() downloads a sealed one, opens it with decrypt() and parses it. Only a download that
 * passes all these steps replaces m_config; it is announced first and written to the cache
 * afterwards. If that write fails, m_unsaved keeps the bytes for another writePendingCopy().
 */
#include "remoteconfig.h"

#include "cappednetwork.h"
#include "clock.h"
#include "crypto.h"
#include "storage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <qcoronetwork.h>

namespace {

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// RFC 4648 with padding; anything else (a line break inside, a missing '=') fails.
std::optional<QByteArray> strictBase64(const QByteArray &text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return std::nullopt;
    qsizetype pad = 0;
    if (text.endsWith("=="))
        pad = 2;
    else if (text.endsWith('='))
        pad = 1;
    for (qsizetype i = 0; i < text.size() - pad; ++i)
        if (!isBase64Char(text.at(i)))
            return std::nullopt;
    auto r = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

} // namespace

RemoteConfig::RemoteConfig(QNetworkAccessManager *nam, AppConfig app, QString dataDir, Clock *clock,
                           QObject *parent)
    : QObject(parent), m_nam(nam), m_app(std::move(app)), m_dataDir(std::move(dataDir)), m_clock(clock)
{
    // The cache holds the opened JSON, so no key is needed. If it cannot be read or parsed, the
    // default configuration stays and loaded() is false until refresh() ends.
    if (auto bytes = Storage::readFile(cachePath())) {
        if (auto cfg = PanelConfig::fromJson(*bytes)) {
            m_config = std::move(*cfg);
            m_loaded = true;
        }
    }
}

void RemoteConfig::writePendingCopy()
{
    if (!m_unsaved)
        return;
    const bool saved = Storage::writeAtomic(cachePath(), *m_unsaved);
    if (saved)
        m_unsaved.reset();
    emit saveResult(saved);
}

QString RemoteConfig::cachePath() const
{
    return m_dataDir + QStringLiteral("/panel-config.json");
}

std::optional<QByteArray> RemoteConfig::decrypt(QByteArrayView data, const QString &panelKey)
{
    const QString text = QString::fromUtf8(data).trimmed();
    const auto box = strictBase64(text.toLatin1()); // anything outside Latin-1 is not base64 either
    if (!box)
        return std::nullopt;
    const QByteArray key = Crypto::sha256(panelKey.toUtf8());
    return Crypto::open(key, *box);
}

QCoro::Task<void> RemoteConfig::refresh()
{
    // The object may be destroyed during the co_await; self is then null, and members may be used
    // again only after testing it.
    QPointer<RemoteConfig> self(this);
    if (!m_nam) {
        m_loaded = true;
        emit changed();
        co_return;
    }
    QUrl url = m_app.configURL();
    QUrlQuery q;
    // Changes every 300 seconds: 899 / 300 is 2, 900 / 300 is 3. Requests within one span share an
    // address.
    q.addQueryItem(QStringLiteral("v"), QString::number(m_clock->nowSecs() / 300));
    QUrl withQuery = url;
    withQuery.setQuery(q);
    if (withQuery.isValid())
        url = withQuery;

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(m_timeoutMs);
    req.setRawHeader("User-Agent", m_app.userAgent());

    QNetworkReply *reply = m_nam->get(req);
    co_await reply;
    // Deletion is only scheduled, so the reply can still be read below.
    reply->deleteLater();
    if (!self)
        co_return;

    std::optional<PanelConfig> cfg;
    std::optional<QByteArray> plain;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200
        && !CappedNetworkAccessManager::answerTooLarge(reply)) {
        plain = decrypt(reply->readAll(), m_app.panelKey);
        if (plain)
            cfg = PanelConfig::fromJson(*plain);
    }
    if (cfg) {
        m_config = std::move(*cfg);
        m_loaded = true;
        emit changed();
        // The received bytes are kept rather than a new toJson(), so keys the records do not know
        // survive in the file.
        m_unsaved = std::move(*plain);
        writePendingCopy();
    } else {
        // loaded means an attempt has ended, not that it worked: config() may still be the cached
        // or default one.
        m_loaded = true;
        emit changed();
    }
}
