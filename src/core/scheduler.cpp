#include "scheduler.h"

#include <QTimer>
#include <limits>

TimerScheduler::TimerScheduler() = default;
TimerScheduler::~TimerScheduler() = default;

Scheduler::Handle TimerScheduler::after(qint64 ms, QObject *owner, std::function<void()> fn)
{
    const Handle h = ++m_next;
    auto *timer = new QTimer(&m_context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // QTimer takes an int: longer waits are cut to its range (about 24.8 days).
    timer->setInterval(int(qBound<qint64>(0, ms, qint64(std::numeric_limits<int>::max()))));
    const QPointer<QObject> guard(owner);
    const bool hasOwner = owner != nullptr;
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, h, timer, guard, hasOwner, fn = std::move(fn)] {
        m_timers.remove(h);
        timer->deleteLater();
        if (!hasOwner || guard)
            fn();
    });
    if (owner)
        QObject::connect(owner, &QObject::destroyed, timer, [this, h] { cancel(h); });
    m_timers.insert(h, timer);
    timer->start();
    return h;
}

void TimerScheduler::cancel(Handle h)
{
    if (QObject *timer = m_timers.take(h)) {
        static_cast<QTimer *>(timer)->stop();
        timer->deleteLater();
    }
}

Scheduler::Handle ManualScheduler::after(qint64 ms, QObject *owner, std::function<void()> fn)
{
    const Handle h = ++m_next;
    m_tasks.emplace(m_clock->nowMs() + qMax<qint64>(0, ms), Task{h, owner, owner != nullptr, std::move(fn)});
    return h;
}

void ManualScheduler::cancel(Handle h)
{
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->second.handle == h) {
            m_tasks.erase(it);
            return;
        }
    }
}

void ManualScheduler::advanceMs(qint64 ms)
{
    const qint64 end = m_clock->nowMs() + qMax<qint64>(0, ms);
    while (!m_tasks.empty() && m_tasks.begin()->first <= end) {
        auto it = m_tasks.begin();
        if (it->first > m_clock->nowMs())
            m_clock->setMs(it->first);
        Task task = std::move(it->second);
        m_tasks.erase(it);
        if (!task.hasOwner || task.owner)
            task.fn();
    }
    m_clock->setMs(end);
}
