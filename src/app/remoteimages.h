#pragma once

#include <QObject>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <atomic>

// Pictures named by servers (posters, covers, logos, promotions) load only
// from http and https addresses with a host: a file:, qrc: or image: address
// in a catalog must not read local files or the program's resources.
class RemoteImages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The address to load, or an empty URL when the text is none we load.
    static QUrl checkedUrl(const QString &text);
    Q_INVOKABLE static QUrl address(const QString &text) { return checkedUrl(text); }
};

// The network managers the QML engine loads pictures with: a disk cache
// under the cache folder (capped; one subfolder per manager, since the engine
// makes one manager per loading thread), a 20 s transfer time-out, and no
// redirect from https to http; a picture larger than MaxPictureBytes fails.
class ImageNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // Far above any real poster or logo (a few MB at most).
    static constexpr qint64 MaxPictureBytes = 32LL * 1024 * 1024;
    static constexpr qint64 DefaultCacheBytes = 200ll * 1024 * 1024;
    static constexpr int TransferTimeoutMs = 20000;

    // `cacheDir` empty: the platform's cache location + "/images".
    explicit ImageNetworkFactory(QString cacheDir = {}, qint64 cacheBytes = DefaultCacheBytes);

    QNetworkAccessManager *create(QObject *parent) override;

    QString cacheDir() const { return m_cacheDir; }
    qint64 cacheBytes() const { return m_cacheBytes; }

private:
    QString m_cacheDir;
    qint64 m_cacheBytes;
    std::atomic<int> m_made{0};
};
