/*
 * Refreshes the configuration after a single-shot wait; tick() starts the next wait once the
 * awaited refresh has ended.
 */
#include "refreshloop.h"

#include "remoteconfig.h"

ConfigRefreshLoop::ConfigRefreshLoop(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(300'000);
    connect(&m_timer, &QTimer::timeout, this, &ConfigRefreshLoop::tick);
}

QObject *ConfigRefreshLoop::remote() const
{
    return m_remote;
}

void ConfigRefreshLoop::setRemote(QObject *remote)
{
    m_remote = qobject_cast<RemoteConfig *>(remote);
    emit remoteChanged();
    if (m_remote)
        m_timer.start();
    else
        m_timer.stop();
}

void ConfigRefreshLoop::setInterval(int ms)
{
    m_timer.setInterval(qMax(1, ms));
    if (m_timer.isActive())
        m_timer.start();
    emit intervalChanged();
}

void ConfigRefreshLoop::tick()
{
    if (!m_remote)
        return;
    QPointer<ConfigRefreshLoop> self(this);
    // The pointers are parameters, not captures: a coroutine keeps its parameters, while captures
    // would die with this temporary lambda at the first suspension.
    [](QPointer<ConfigRefreshLoop> self, QPointer<RemoteConfig> remote) -> QCoro::Task<void> {
        co_await remote->refresh();
        // Either object may have been destroyed during the await.
        if (self && self->m_remote)
            self->m_timer.start();
    }(self, m_remote);
}
