/*
 * Decides which picture addresses may be loaded and builds the network managers that load them,
 * each with a size cap, a time-out and a disk cache.
 */
#include "remoteimages.h"

#include "cappednetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

QUrl RemoteImages::checkedUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Strict parsing makes a malformed address invalid, where the tolerant mode would try to
    // repair it.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

// A cache size under 1 MiB is raised to it, so 0 gives 1048576 bytes.
ImageNetworkFactory::ImageNetworkFactory(QString cacheDir, qint64 cacheBytes)
    : m_cacheDir(cacheDir.isEmpty()
                     ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")
                     : std::move(cacheDir)),
      m_cacheBytes(qMax<qint64>(cacheBytes, 1024 * 1024))
{
}

QNetworkAccessManager *ImageNetworkFactory::create(QObject *parent)
{
    // Called on the engine's loading threads, each for a manager of its own.
    auto *nam = new CappedNetworkAccessManager(MaxPictureBytes, parent);
    nam->setTransferTimeout(TransferTimeoutMs);
    nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    auto *cache = new QNetworkDiskCache(nam);
    // The atomic counter gives managers made at the same time on different threads different
    // folders. It starts at 0 in a new factory, so the same folder names come up again.
    cache->setCacheDirectory(m_cacheDir + QLatin1Char('/') + QString::number(m_made++));
    cache->setMaximumCacheSize(m_cacheBytes);
    nam->setCache(cache);
    return nam;
}
