#pragma once

#include "scheduler.h"

#include <QJsonObject>
#include <QObject>
#include <functional>
#include <optional>
#include <qcorotask.h>

class PanelAPI;

// The playback heartbeat of one player: a beat 15 s after an item starts,
// then every two minutes, each a ping followed by the beat itself; closing
// sends one final beat with an empty title. What a beat reports is asked of
// the player when it is due; nothing is sent while it says there is nothing.
class PlayerHeartbeat : public QObject
{
    Q_OBJECT
public:
    struct Report
    {
        QJsonObject playing;
        QJsonObject net; // without "ping": the beat adds it
    };
    // `report`: what to send now; nothing skips this beat (the loop goes on).
    PlayerHeartbeat(Scheduler *scheduler, std::function<PanelAPI *()> panel, std::function<std::optional<Report>()> report,
                    QObject *parent = nullptr);

    // (Re)starts the loop: the first beat comes 15 s from now.
    void start();
    // Ends the loop and sends the final beat.
    void finish();

private:
    QCoro::Task<void> step(quint64 generation);

    Scheduler *m_scheduler;
    std::function<PanelAPI *()> m_panel;
    std::function<std::optional<Report>()> m_report;
    Scheduler::Handle m_task = 0;
    quint64 m_generation = 0; // a loop of another generation ends
};
