#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class RemoteConfig;

// Keeps the operator's configuration fresh while it exists: waits `interval`
// ms, refreshes, and waits again after the refresh has ended. Destroying it
// (the screen tree is rebuilt on a change of language) ends the loop.
class ConfigRefreshLoop : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *remote READ remote WRITE setRemote NOTIFY remoteChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
public:
    explicit ConfigRefreshLoop(QObject *parent = nullptr);

    QObject *remote() const;
    void setRemote(QObject *remote);
    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);

signals:
    void remoteChanged();
    void intervalChanged();

private:
    void tick();

    QPointer<RemoteConfig> m_remote;
    QTimer m_timer;
};
