#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

// Whether the app's files reach the disk. Every store reports the result of
// each save under its own name; a failed save keeps its change in memory and
// the store tries again with its next change.
//
// The user is told once per outage: `notice` turns on when the first store
// fails after all were fine, stays on until dismissed, and turns on again only
// after every failing store has saved again and one fails anew. So a full disk
// gives one notice, not one per change.
//
// report() may be called from any thread.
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

signals:
    void noticeChanged();

private:
    mutable QMutex m_lock;
    QSet<QString> m_failing; // stores whose last save failed
    bool m_notice = false;
    int m_shown = 0;
};
