/*
 * Runs a timer loop that arms itself again: start() schedules step(), which sends a ping and a
 * beat and then schedules the next step, so the two minutes count from the end of the sending. The
 * generation number ties the calls together: start() and finish() raise it, and a step still
 * waiting for the network then finds its own number outdated and arms nothing.
 */
#include "playerheartbeat.h"

#include "panelapi.h"

#include <QPointer>

namespace {

constexpr qint64 FirstBeatMs = 15'000;
constexpr qint64 BeatEveryMs = 120'000;

} // namespace

PlayerHeartbeat::PlayerHeartbeat(Scheduler *scheduler, std::function<PanelAPI *()> panel,
                                 std::function<std::optional<Report>()> report, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_panel(std::move(panel)), m_report(std::move(report))
{
}

void PlayerHeartbeat::start()
{
    m_scheduler->cancel(m_task);
    const quint64 generation = ++m_generation;
    m_task = m_scheduler->after(FirstBeatMs, this, [this, generation] { step(generation); });
}

void PlayerHeartbeat::finish()
{
    m_scheduler->cancel(m_task);
    m_task = 0;
    ++m_generation;
    if (PanelAPI *panel = m_panel())
        panel->beat(QJsonObject{{QStringLiteral("title"), QString()}}, std::nullopt);
}

QCoro::Task<void> PlayerHeartbeat::step(quint64 generation)
{
    // The task has fired, so its handle must not be cancelled later.
    m_task = 0;
    if (generation != m_generation)
        co_return;
    QPointer<PlayerHeartbeat> self(this);
    QPointer<PanelAPI> panel(m_panel());
    if (panel && panel->active()) {
        // Everything the beat reports is taken now, in one go.
        if (std::optional<Report> report = m_report()) {
            const PanelSession session = *panel->active();
            const int ping = co_await panel->ping(session);
            report->net.insert(QStringLiteral("ping"), ping);
            if (panel)
                co_await panel->beat(report->playing, report->net);
        }
    }
    // The object may have gone during the awaits, so self is tested before a member is read.
    if (!self || generation != m_generation)
        co_return;
    m_task = m_scheduler->after(BeatEveryMs, this, [this, generation] { step(generation); });
}
