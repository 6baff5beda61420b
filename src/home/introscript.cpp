/*
 * Plays a fixed list of timed steps that change the values the intro animates. start() notes the
 * time and enters runDue(), which applies what is due and has the scheduler call it again for the
 * next step. cancel() goes through the same apply(), so both ways end in the same values.
 */
#include "introscript.h"

#include "clock.h"
#include "scheduler.h"

IntroScript::IntroScript(Clock &clock, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler)
{
}

const QList<int> &IntroScript::stepTimesMs()
{
    // play pops up, the ring pulses, the play mark rises, the middle letter,
    // the outer letters, the four word pieces 0.1 s apart, the address and
    // the sweep, the fade, the end.
    static const QList<int> times = {0, 250, 850, 1300, 1600, 1950, 2050, 2150, 2250, 2650, 3950, 4300};
    return times;
}

void IntroScript::start()
{
    if (m_started)
        return;
    m_started = true;
    m_startMs = m_clock.nowMs();
    runDue();
}

void IntroScript::cancel()
{
    // Also keeps a start() after cancel() from doing anything.
    m_started = true;
    while (!m_finished)
        apply(m_step);
}

void IntroScript::runDue()
{
    const QList<int> &times = stepTimesMs();
    // Catches up after a late call: at 900 ms with m_step at 1, the steps at 250 and 850 both
    // apply, then the wait is 400 ms. m_finished is tested first, since m_step is then one past
    // the list.
    while (!m_finished && m_startMs + times.at(m_step) <= m_clock.nowMs())
        apply(m_step);
    // A call still scheduled when cancel() ran ends here.
    if (m_finished)
        return;
    const qint64 wait = m_startMs + times.at(m_step) - m_clock.nowMs();
    m_scheduler.after(wait, this, [this] { runDue(); });
}

void IntroScript::apply(int step)
{
    switch (step) {
    case 0: m_playScale = 1; break;
    case 1: m_pulse = true; break;
    case 2: m_playLift = 0; break;
    case 3: m_ring = 1; break;
    case 4: m_sides = 1; break;
    case 5: case 6: case 7: case 8: m_letters[size_t(step - 5)] = 1; break;
    case 9: m_web = 1; m_shine = 1.2; break;
    case 10: m_fadeOut = 0; break;
    // Step 11 changes no value; it only ends the script.
    default: break;
    }
    m_step = step + 1;
    emit changed();
    if (m_step == stepTimesMs().size()) {
        m_finished = true;
        emit finished();
    }
}

QVariantList IntroScript::lettersForQml() const
{
    return {m_letters[0], m_letters[1], m_letters[2], m_letters[3]};
}
