#pragma once

#include <QObject>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

// A session's logout, a shutdown or Ctrl+C ends the program with a signal
// (SIGTERM, SIGHUP, SIGINT), whose default action kills the process on the
// spot: the changes still waiting to be written would be lost unsaid. While
// one of these objects lives, those signals are turned into `received` on its
// thread's event loop instead, so the program can end through its ordinary
// quit. One object at a time; the signals' former handling comes back when
// it goes.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(std::initializer_list<int> which, QObject *parent = nullptr);
    ~QuitSignals() override;

    // False when the signals could not be caught (they then act as before).
    bool active() const { return m_active; }

signals:
    void received(int signal);

private:
    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<int> m_signals;
    bool m_active = false;
};
