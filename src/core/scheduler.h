#pragma once

#include "clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

// Runs a function later on the calling thread, injectable like the Clock: the
// program uses timers, tests move a manual clock forward and nothing sleeps.
// A function whose context object is gone by then is not run.
class Scheduler
{
public:
    virtual ~Scheduler() = default;
    virtual void after(qint64 ms, QObject *context, std::function<void()> fn) = 0;

    // Single-shot timers of the event loop.
    static Scheduler *system();
};

// Holds what is due until the test moves its clock: `advanceMs` runs every
// function that falls due on the way, in time order (ties in the order they
// were scheduled), setting the clock to each one's time first.
class ManualScheduler : public Scheduler
{
public:
    explicit ManualScheduler(ManualClock &clock) : m_clock(clock) {}
    void after(qint64 ms, QObject *context, std::function<void()> fn) override;
    void advanceMs(qint64 ms);
    int pending() const { return int(m_due.size()); }

private:
    struct Due
    {
        qint64 atMs;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    ManualClock &m_clock;
    QList<Due> m_due;
    quint64 m_next = 0;
};
