#pragma once

#include "scheduler.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

// Whether the app's files reach the disk. Every store reports the result of
// each save under its own name; a failed save keeps its change in memory
// until it is written.
//
// The user is told once per outage: `notice` turns on when the first store
// fails after all were fine, stays on until dismissed, and turns on again only
// after every failing store has saved again and one fails anew. So a full disk
// gives one notice, not one per change.
//
// A failing store is asked to write again what it holds (its retry) when
// there may be room again: soon after any store saved, and at a steady pace
// while some store fails, in both cases only once the free room has grown
// since that store failed (when the room is known). So a change to one file
// after the disk was cleared also brings the others to disk, and so does
// clearing the disk alone.
//
// When the program ends (or its window closes) every failing store is asked
// once more, without waiting for room, to write what it holds before
// retryNow() returns (its writeNow); what still fails is then lost.
//
// report() may be called from any thread; retries run on this object's thread.
class SaveStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool notice READ notice NOTIFY noticeChanged)
public:
    explicit SaveStatus(QObject *parent = nullptr);

    void report(const QString &store, bool saved);
    bool failing() const;
    bool failing(const QString &store) const;
    bool notice() const;
    // Times the notice turned on.
    int noticesShown() const;
    Q_INVOKABLE void dismiss();

    // How `store` writes again what its failed saves left in memory; it
    // reports the outcome through report() like any save. `writeNow` does
    // the same before it returns, for retryNow(); without it, `retry` is used.
    void setRetry(const QString &store, std::function<void()> retry, std::function<void()> writeNow = {});
    // Asks every failing store to write again now, whatever the room, and
    // returns the stores that still fail, in name order.
    QStringList retryNow();
    // The pace of retries while some store fails (`scheduler` must outlive
    // this object), and the free bytes where the files live (negative when
    // unknown: then every retry is tried). Without it, retries follow saves only.
    void setRetryPace(Scheduler *scheduler, qint64 everyMs, std::function<qint64()> freeBytes);

signals:
    void noticeChanged();

private:
    void retryFailing();
    void scheduleTick();

    mutable QMutex m_lock;
    QSet<QString> m_failing; // stores whose last save failed
    QHash<QString, qint64> m_roomAtFailure; // free bytes when each last failed; -1 unknown
    bool m_notice = false;
    int m_shown = 0;
    bool m_retryQueued = false;

    // Set up once on this object's thread before stores report.
    QHash<QString, std::function<void()>> m_retries;
    QHash<QString, std::function<void()>> m_writesNow;
    Scheduler *m_scheduler = nullptr;
    qint64 m_everyMs = 0;
    std::function<qint64()> m_freeBytes;
    Scheduler::Handle m_tick = 0;
};
