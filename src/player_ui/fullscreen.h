#pragma once

#include "scheduler.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <optional>

// The application window's full screen, for the player.
namespace FullScreen {
// The window to act on: the focus window, else the first visible Qt Quick window.
QWindow *appWindow();
bool isFull(const QWindow *window);
// Enters full screen, keeping `before` (maximized or normal) on the window
// as the states to come back to.
void enter(QWindow *window, Qt::WindowStates before);
// Leaves full screen for the states kept when it was entered (normal when
// none were kept), and returns them.
Qt::WindowStates leave(QWindow *window);
} // namespace FullScreen

// One player's view of its window's full screen: whether the window is in it
// and whether this player put it there.
//
// A window manager carries a request out in steps and reports them later, as
// the window system's state-change events: maximized to full screen passes
// through "neither" (or through "both"). And not every request is reported:
// the window system reports a state only when it differs from the last one it
// reported, so requests that come in quick succession may be reported once or
// not at all, and a window manager may ignore a request. The reports are
// therefore never matched to requests. While a request of this follower is
// recent, the state it asked for decides (the next toggle, what the player
// shows); a request settles when a report shows the state it asked for, when
// it was the only one asked meanwhile, or else after kSettleMs. Once settled,
// the reported state decides, and a change of full screen reported after that
// was made by other means (the window manager's own key or button), except
// that a busy window manager may carry a request out and report it later
// still: a report of exactly the state last asked here, within kLateMs of
// asking, is this follower's own.
class FullScreenFollower : public QObject
{
    Q_OBJECT
public:
    explicit FullScreenFollower(Scheduler *scheduler, QObject *parent = nullptr);

    // How long a request waits for the report of the state it asked for.
    static constexpr qint64 kSettleMs = 1000;
    // How long after a request a report of the state it asked for is still
    // taken as the window manager carrying it out.
    static constexpr qint64 kLateMs = 5000;

    // Follows `window` (none: null); a new window starts with nothing asked.
    void watch(QWindow *window);
    QWindow *window() const { return m_window; }
    // The window is in full screen: as asked while a request is recent, else
    // as the window system last reported.
    bool isFull() const { return m_isFull; }
    // This follower put the window into full screen, and neither it nor the
    // user has taken the window out since.
    bool entered() const { return m_entered; }

    // Enters full screen, or leaves it, as isFull() says it is now.
    void toggle();
    // Leaves full screen when this follower entered it and the window is in
    // it (or is on its way there, also when the report is late).
    void leaveEntered();

signals:
    void isFullChanged();
    void enteredChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool reportedFull() const { return m_reported.testFlag(Qt::WindowFullScreen); }
    void request(bool full);
    void onReport();
    void settle();
    void endLate();
    void setIsFull(bool full);
    void setEntered(bool entered);

    Scheduler *m_scheduler;
    QPointer<QWindow> m_window;
    bool m_isFull = false;
    bool m_entered = false;
    // The window's states as the window system last reported them.
    Qt::WindowStates m_reported = Qt::WindowNoState;
    // Where the requests not settled yet lead (none: all settled), and
    // whether more than one was asked since the last settled.
    std::optional<bool> m_asked;
    bool m_several = false;
    Scheduler::Handle m_settleTask = 0;
    // Where the last request leads when it settled without being reported,
    // until kLateMs after it was asked (none: nothing late awaited).
    std::optional<bool> m_late;
    Scheduler::Handle m_lateTask = 0;
    // The states the last leave asked for: those to come back to when full
    // screen is entered again before that leave has settled.
    Qt::WindowStates m_backTo = Qt::WindowNoState;
};
