#pragma once

#include <QObject>

// The play position and length of one controller, published apart from it so
// that a time report re-renders only what shows the time.
class PlaybackClock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
public:
    using QObject::QObject;

    double time() const { return m_time; }
    double duration() const { return m_duration; }
    // Each notifies only when the value changes.
    void setTime(double secs);
    void setDuration(double secs);

signals:
    void timeChanged();
    void durationChanged();

private:
    double m_time = 0;
    double m_duration = 0;
};
