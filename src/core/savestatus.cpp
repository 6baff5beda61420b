/*
 * Tracks which stores failed their last save and has them write again. report() updates that set
 * under the lock, then passes the notice and the retries on to this object's thread. Retry
 * functions end in report() themselves, so they are collected under the lock and called after it
 * is released.
 */
#include "savestatus.h"

#include <QMetaObject>

SaveStatus::SaveStatus(QObject *parent) : QObject(parent) {}

void SaveStatus::setRetry(const QString &store, std::function<void()> retry, std::function<void()> writeNow)
{
    m_retries.insert(store, std::move(retry));
    if (writeNow)
        m_writesNow.insert(store, std::move(writeNow));
}

QStringList SaveStatus::retryNow()
{
    QList<std::function<void()>> due;
    {
        QMutexLocker l(&m_lock);
        for (const QString &store : std::as_const(m_failing)) {
            // The write that finishes before it returns is preferred, because the list of failing
            // stores is read right after these calls.
            if (const auto now = m_writesNow.constFind(store); now != m_writesNow.cend())
                due << *now;
            else if (const auto retry = m_retries.constFind(store); retry != m_retries.cend())
                due << *retry;
        }
    }
    for (const auto &write : std::as_const(due))
        write();
    QMutexLocker l(&m_lock);
    QStringList failing(m_failing.cbegin(), m_failing.cend());
    failing.sort();
    return failing;
}

void SaveStatus::setRetryPace(Scheduler *scheduler, qint64 everyMs, std::function<qint64()> freeBytes)
{
    m_scheduler = scheduler;
    m_everyMs = everyMs;
    m_freeBytes = std::move(freeBytes);
    // A failure reported before the scheduler was set could not start the pace, so it starts here.
    if (failing())
        scheduleTick();
}

void SaveStatus::report(const QString &store, bool saved)
{
    bool show = false;
    bool retry = false;
    bool tick = false;
    // Measured before the lock is taken, so the callback does not run under it; -1 stands for
    // unknown.
    const qint64 room = !saved && m_freeBytes ? m_freeBytes() : -1;
    {
        QMutexLocker l(&m_lock);
        const bool anyBefore = !m_failing.isEmpty();
        if (saved) {
            m_failing.remove(store);
            m_roomAtFailure.remove(store);
            // Room may be back: the others try again (not inside this store's save).
            retry = !m_failing.isEmpty() && !m_retryQueued;
            // Several saves in a row queue one round of retries; the flag falls when that round
            // starts.
            m_retryQueued = m_retryQueued || retry;
        } else {
            m_failing.insert(store);
            m_roomAtFailure.insert(store, room);
            tick = !anyBefore;
            // Only a failure after all stores were fine opens an outage. A notice still showing
            // from the last one is neither repeated nor counted again.
            if (!anyBefore && !m_notice) {
                m_notice = true;
                ++m_shown;
                show = true;
            }
        }
    }
    if (show)
        QMetaObject::invokeMethod(this, [this] { emit noticeChanged(); }, Qt::AutoConnection);
    if (retry)
        QMetaObject::invokeMethod(this, [this] { retryFailing(); }, Qt::QueuedConnection);
    if (tick)
        QMetaObject::invokeMethod(this, [this] { scheduleTick(); }, Qt::QueuedConnection);
}

void SaveStatus::retryFailing()
{
    const qint64 room = m_freeBytes ? m_freeBytes() : -1;
    QList<std::function<void()>> due;
    {
        QMutexLocker l(&m_lock);
        // Cleared before the retries run, so a save that succeeds among them can queue another
        // round for the rest.
        m_retryQueued = false;
        for (const QString &store : std::as_const(m_failing)) {
            const auto retry = m_retries.constFind(store);
            if (retry == m_retries.cend())
                continue;
            const qint64 before = m_roomAtFailure.value(store, -1);
            // A store that failed with 1000 bytes free is skipped at 1000 and tried at 1001. If
            // either figure is unknown, it is tried.
            if (room < 0 || before < 0 || room > before)
                due << *retry;
        }
    }
    for (const auto &retry : std::as_const(due))
        retry();
}

void SaveStatus::scheduleTick()
{
    if (!m_scheduler || m_everyMs <= 0 || m_tick)
        return;
    m_tick = m_scheduler->after(m_everyMs, this, [this] {
        m_tick = 0;
        if (!failing())
            return;
        scheduleTick();
        retryFailing();
    });
}

bool SaveStatus::failing() const
{
    QMutexLocker l(&m_lock);
    return !m_failing.isEmpty();
}

bool SaveStatus::failing(const QString &store) const
{
    QMutexLocker l(&m_lock);
    return m_failing.contains(store);
}

bool SaveStatus::notice() const
{
    QMutexLocker l(&m_lock);
    return m_notice;
}

int SaveStatus::noticesShown() const
{
    QMutexLocker l(&m_lock);
    return m_shown;
}

void SaveStatus::dismiss()
{
    {
        QMutexLocker l(&m_lock);
        if (!m_notice)
            return;
        m_notice = false;
    }
    emit noticeChanged();
}
