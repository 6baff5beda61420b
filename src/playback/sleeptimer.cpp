/*
 * Keeps at most one task pending with the scheduler: setMinutes() cancels the old one before it
 * asks for another, and after stop() it still records the value but starts nothing.
 */
#include "sleeptimer.h"

SleepTimer::SleepTimer(Scheduler *scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

SleepTimer::~SleepTimer()
{
    stop();
}

void SleepTimer::setMinutes(int minutes)
{
    if (m_minutes != minutes) {
        m_minutes = minutes;
        emit minutesChanged();
    }
    m_scheduler->cancel(m_task);
    m_task = 0;
    if (m_minutes <= 0 || m_stopped)
        return;
    m_task = m_scheduler->after(qint64(m_minutes) * 60'000, this, [this] {
        // Cleared before the signals, because a slot may call setMinutes() and the handle of its
        // new task must survive.
        m_task = 0;
        const bool first = !m_fired;
        m_fired = true;
        emit fired();
        if (first)
            emit firedChanged();
    });
}

void SleepTimer::stop()
{
    m_stopped = true;
    m_scheduler->cancel(m_task);
    m_task = 0;
}
