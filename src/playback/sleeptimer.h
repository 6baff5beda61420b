#pragma once

#include "scheduler.h"

#include <QObject>

// The player's sleep timer: set to a number of minutes, it fires once that
// much time has passed (0 or less: off). Every set, also of the same value,
// starts the time again.
class SleepTimer : public QObject
{
    Q_OBJECT
public:
    explicit SleepTimer(Scheduler *scheduler, QObject *parent = nullptr);
    ~SleepTimer() override;

    int minutes() const { return m_minutes; }
    void setMinutes(int minutes);
    // It has fired (and stays so).
    bool hasFired() const { return m_fired; }
    // Off for good (the player closed).
    void stop();

signals:
    void minutesChanged();
    // Each time the set time has passed; `hasFired()` is true from the first.
    void fired();
    void firedChanged();

private:
    Scheduler *m_scheduler;
    Scheduler::Handle m_task = 0;
    int m_minutes = 0;
    bool m_fired = false;
    bool m_stopped = false;
};
