#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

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
// A window manager carries a change out in steps and reports each step
// later, as the window system's state-change events: maximized to full
// screen passes through "neither" (or through "both"), and quick requests
// overlap with the reports of earlier ones. The window's own state may
// therefore show a passing step for a moment. The player's own changes are
// counted out as the window system reports each flip of full screen, so a
// passing step is never taken for the user leaving full screen, and a flip
// nobody here asked for is a change by other means (the window manager's own
// key or button).
class FullScreenFollower : public QObject
{
    Q_OBJECT
public:
    explicit FullScreenFollower(QObject *parent = nullptr);

    // Follows `window` (none: null); a new window starts with nothing asked.
    void watch(QWindow *window);
    QWindow *window() const { return m_window; }
    // The window is in full screen now, as its state says.
    bool isFull() const { return m_isFull; }
    // This follower put the window into full screen, and neither it nor the
    // user has taken the window out since.
    bool entered() const { return m_entered; }

    // Enters full screen, or leaves it: decided by where this follower's own
    // last change leads while the window system has not reported it yet, else
    // by the window's state.
    void toggle();
    // Leaves full screen when this follower entered it and the window is in
    // it (or is on its way there).
    void leaveEntered();

signals:
    void isFullChanged();
    void enteredChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool headsForFull() const;
    void onReport();
    void setIsFull(bool full);
    void setEntered(bool entered);

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_stateConnection;
    bool m_isFull = false;
    bool m_entered = false;
    // Full screen as the window system last reported it.
    bool m_reportedFull = false;
    // This follower's changes the window system has not reported yet, and
    // where the last one leads.
    int m_unreported = 0;
    bool m_askedFull = false;
    // The states the last leave asked for: those to come back to when full
    // screen is entered again before the window system has caught up.
    Qt::WindowStates m_backTo = Qt::WindowNoState;
};
