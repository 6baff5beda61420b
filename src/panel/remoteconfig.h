#pragma once

#include "appconfig.h"
#include "panelrecords.h"

#include <QObject>
#include <QPointer>
#include <qcorotask.h>

class Clock;
class QNetworkAccessManager;

// The operator's configuration in force: read from the cached file at
// creation, replaced by each successful download. Used on the main thread.
class RemoteConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
public:
    RemoteConfig(QNetworkAccessManager *nam, AppConfig app, QString dataDir, Clock *clock,
                 QObject *parent = nullptr);

    const PanelConfig &config() const { return m_config; }
    bool loaded() const { return m_loaded; }
    QString cachePath() const;

    // Downloads, opens and publishes the configuration; never fails. A failed
    // attempt leaves the configuration and the cached file as they were.
    QCoro::Task<void> refresh();
    // The same for callers that do not wait for it (QML).
    Q_INVOKABLE void refreshNow() { refresh(); }

    // Opens a configuration file: trimmed strict base64 of a sealed box under
    // SHA-256 of the panel key. Nothing on any failure.
    static std::optional<QByteArray> decrypt(QByteArrayView data, const QString &panelKey);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Writes the configuration in force to its cache file when its last write
    // failed; reports through saveResult.
    void writePendingCopy();

signals:
    void changed();
    // The fetched configuration was written to its cache file, or could not be.
    void saveResult(bool saved);

private:
    QPointer<QNetworkAccessManager> m_nam;
    AppConfig m_app;
    QString m_dataDir;
    Clock *m_clock;
    int m_timeoutMs = 15000;
    PanelConfig m_config;
    bool m_loaded = false;
    // The downloaded configuration whose cache file could not be written.
    std::optional<QByteArray> m_unsaved;
};
