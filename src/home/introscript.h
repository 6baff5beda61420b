#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;
class Scheduler;

// The intro's script: the values the intro animates, changed step by step at
// fixed times (about 4.3 s in all), then `finished`. Each step is timed from
// the start on the clock, so a late step does not push the later ones back.
// `cancel` applies the remaining steps at once; `finished` comes exactly once.
class IntroScript : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by viewModels")
    Q_PROPERTY(double playScale READ playScale NOTIFY changed)
    Q_PROPERTY(double playLift READ playLift NOTIFY changed)
    Q_PROPERTY(bool pulse READ pulse NOTIFY changed)
    Q_PROPERTY(double ring READ ring NOTIFY changed)
    Q_PROPERTY(double sides READ sides NOTIFY changed)
    Q_PROPERTY(QVariantList letters READ lettersForQml NOTIFY changed)
    Q_PROPERTY(double web READ web NOTIFY changed)
    Q_PROPERTY(double shine READ shine NOTIFY changed)
    Q_PROPERTY(double fadeOut READ fadeOut NOTIFY changed)
    // How many steps have been applied (0 to 12).
    Q_PROPERTY(int step READ step NOTIFY changed)

public:
    IntroScript(Clock &clock, Scheduler &scheduler, QObject *parent = nullptr);

    // Start times of the steps in ms from the start; the last one finishes.
    static const QList<int> &stepTimesMs();

    double playScale() const { return m_playScale; }
    double playLift() const { return m_playLift; }
    bool pulse() const { return m_pulse; }
    double ring() const { return m_ring; }
    double sides() const { return m_sides; }
    const std::array<double, 4> &letters() const { return m_letters; }
    double web() const { return m_web; }
    double shine() const { return m_shine; }
    double fadeOut() const { return m_fadeOut; }
    int step() const { return m_step; }
    bool isFinished() const { return m_finished; }

    Q_INVOKABLE void start();
    // The view goes away: the rest of the script happens now.
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void finished();

private:
    void apply(int step);
    void runDue();
    QVariantList lettersForQml() const;

    Clock &m_clock;
    Scheduler &m_scheduler;
    qint64 m_startMs = 0;
    bool m_started = false;
    bool m_finished = false;
    int m_step = 0;
    double m_playScale = 0;
    double m_playLift = 1;
    bool m_pulse = false;
    double m_ring = 0;
    double m_sides = 0;
    std::array<double, 4> m_letters{0, 0, 0, 0};
    double m_web = 0;
    double m_shine = -1.2;
    double m_fadeOut = 1;
};
