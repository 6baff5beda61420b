#pragma once

#include "clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

// Delayed work on the main thread, injectable: every wait of the services
// (reconnect delays, heartbeats, the sleep timer) goes through a Scheduler so
// that tests move time forward instead of sleeping.
class Scheduler
{
public:
    // 0 is never a handle; cancelling it (or a handle that already ran) does nothing.
    using Handle = quint64;

    virtual ~Scheduler() = default;
    // Runs `fn` once, `ms` from now, unless it is cancelled first or `owner`
    // (when given) is destroyed before then.
    virtual Handle after(qint64 ms, QObject *owner, std::function<void()> fn) = 0;
    virtual void cancel(Handle h) = 0;
};

// Single-shot QTimers on the event loop of the thread that owns the scheduler.
class TimerScheduler : public Scheduler
{
public:
    TimerScheduler();
    ~TimerScheduler() override;
    Handle after(qint64 ms, QObject *owner, std::function<void()> fn) override;
    void cancel(Handle h) override;

private:
    QObject m_context; // parent of the timers: they die with the scheduler
    QHash<Handle, QObject *> m_timers;
    Handle m_next = 0;
};

// Runs due work as its ManualClock is moved forward with advance*(); work
// scheduled while advancing runs in the same advance when it falls due within it.
class ManualScheduler : public Scheduler
{
public:
    explicit ManualScheduler(ManualClock *clock) : m_clock(clock) {}
    Handle after(qint64 ms, QObject *owner, std::function<void()> fn) override;
    void cancel(Handle h) override;

    void advanceMs(qint64 ms);
    void advanceSecs(double s) { advanceMs(qint64(s * 1000)); }
    // Runs the work that is due now without moving the clock.
    void runDue() { advanceMs(0); }
    int pending() const { return int(m_tasks.size()); }
    ManualClock *clock() const { return m_clock; }

private:
    struct Task
    {
        Handle handle;
        QPointer<QObject> owner;
        bool hasOwner;
        std::function<void()> fn;
    };
    ManualClock *m_clock;
    // Ordered by due time, then by the order of scheduling.
    std::multimap<qint64, Task> m_tasks;
    Handle m_next = 0;
};
