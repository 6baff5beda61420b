#pragma once

#include <QDateTime>
#include <QtGlobal>

// "Now", injectable: services read the time through a Clock so that tests
// can set it instead of sleeping.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const;
    qint64 nowSecs() const { return nowMs() / 1000; }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }

    // The wall clock.
    static Clock *system();
};

// A clock that stands still until told otherwise.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 ms = 1'800'000'000'000) : m_ms(ms) {}
    qint64 nowMs() const override { return m_ms; }
    void setMs(qint64 ms) { m_ms = ms; }
    void setSecs(qint64 s) { m_ms = s * 1000; }
    void advanceSecs(double s) { m_ms += qint64(s * 1000); }

private:
    qint64 m_ms;
};
