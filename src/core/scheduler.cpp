/*
 * Runs functions later, either through Qt's single-shot timers or from a list that advanceMs()
 * works through on a manual clock.
 */
#include "scheduler.h"

#include <QTimer>
#include <algorithm>

namespace {

class TimerScheduler : public Scheduler
{
public:
    void after(qint64 ms, QObject *context, std::function<void()> fn) override
    {
        // QTimer takes an int: negative delays become 0, and longer ones are cut to about 24.8
        // days.
        const int delay = int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
        QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(fn));
    }
};

} // namespace

Scheduler *Scheduler::system()
{
    static TimerScheduler s;
    return &s;
}

void ManualScheduler::after(qint64 ms, QObject *context, std::function<void()> fn)
{
    m_due.append(Due{m_clock.nowMs() + std::max<qint64>(ms, 0), m_next++, context, std::move(fn)});
}

void ManualScheduler::advanceMs(qint64 ms)
{
    const qint64 end = m_clock.nowMs() + ms;
    for (;;) {
        auto it = std::min_element(m_due.begin(), m_due.end(), [](const Due &a, const Due &b) {
            return a.atMs != b.atMs ? a.atMs < b.atMs : a.order < b.order;
        });
        if (it == m_due.end() || it->atMs > end)
            break;
        // Taken out before it runs, since it may call after() and change the list. The search then
        // starts over: when advancing 100 ms, a function due at 30 that schedules another 50 ms
        // later sees that one run at 80.
        Due due = std::move(*it);
        m_due.erase(it);
        m_clock.setMs(due.atMs);
        if (due.context)
            due.fn();
    }
    m_clock.setMs(end);
}
