#include "fullscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QVariant>

namespace FullScreen {

QWindow *appWindow()
{
    if (QWindow *focus = QGuiApplication::focusWindow())
        return focus;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        if (w->isVisible() && qobject_cast<QQuickWindow *>(w))
            return w;
    }
    return nullptr;
}

bool isFull(const QWindow *window)
{
    return window && (window->windowStates() & Qt::WindowFullScreen);
}

// The states a window had before it went full screen, kept on the window
// itself, so leaving full screen brings back a maximized window as it was.
static const char kStatesBefore[] = "lumoraStatesBeforeFullScreen";

static Qt::WindowStates restorable(Qt::WindowStates states)
{
    return states & ~(Qt::WindowFullScreen | Qt::WindowMinimized | Qt::WindowActive);
}

void enter(QWindow *window, Qt::WindowStates before)
{
    if (!window)
        return;
    window->setProperty(kStatesBefore, int(restorable(before)));
    window->showFullScreen();
}

Qt::WindowStates leave(QWindow *window)
{
    if (!window)
        return Qt::WindowNoState;
    const QVariant before = window->property(kStatesBefore);
    window->setProperty(kStatesBefore, QVariant());
    const Qt::WindowStates states = before.isValid() ? restorable(Qt::WindowStates(before.toInt()))
                                                     : Qt::WindowStates(Qt::WindowNoState);
    if (states & Qt::WindowMaximized)
        window->showMaximized();
    else
        window->showNormal();
    return states;
}

} // namespace FullScreen

// The states a window manager reports and the player asks for.
static Qt::WindowStates kept(Qt::WindowStates states)
{
    return states & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
}

FullScreenFollower::FullScreenFollower(Scheduler *scheduler, QObject *parent)
    : QObject(parent),
      m_scheduler(scheduler)
{
}

void FullScreenFollower::watch(QWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_scheduler->cancel(m_settleTask);
    m_settleTask = 0;
    endLate();
    m_window = window;
    m_reported = window ? kept(window->windowStates()) : Qt::WindowNoState;
    m_asked.reset();
    m_several = false;
    // The window system's reports only: the window's own state changes at
    // once when asked, without this event.
    if (window)
        window->installEventFilter(this);
    setIsFull(reportedFull());
}

void FullScreenFollower::toggle()
{
    if (m_window)
        request(!m_isFull);
}

void FullScreenFollower::leaveEntered()
{
    if (!m_window)
        return;
    // A full screen asked here that the window manager has not reported yet
    // may still come: leaving asks it back out behind it.
    if ((m_entered && m_isFull) || m_late.value_or(false))
        request(false);
}

void FullScreenFollower::request(bool full)
{
    endLate();
    // A request the window system never carried out stays the window's own
    // state, and asking for that state again would not reach the window
    // manager: the window is told what was reported first.
    if (!m_asked && kept(m_window->windowStates()) != m_reported)
        m_window->setWindowStates(m_reported);
    if (!full) {
        m_backTo = FullScreen::leave(m_window);
    } else {
        // While an earlier leave is on its way the window may show a passing
        // step (neither maximized nor full): come back to what that leave asked for.
        FullScreen::enter(m_window, m_asked ? m_backTo : m_reported);
    }
    m_several = m_asked.has_value();
    m_asked = full;
    m_scheduler->cancel(m_settleTask);
    m_settleTask = m_scheduler->after(kSettleMs, this, [this] {
        m_settleTask = 0;
        settle();
    });
    setEntered(full);
    setIsFull(full);
}

bool FullScreenFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && watched == m_window)
        onReport();
    return false;
}

void FullScreenFollower::onReport()
{
    const bool wasFull = reportedFull();
    m_reported = kept(m_window->windowStates());
    const bool full = reportedFull();
    if (m_asked) {
        // The window system catching up with requests made here. With several
        // asked, a report of the last one's state may be a step on the way.
        if (full == *m_asked && !m_several)
            settle();
        return;
    }
    if (full == wasFull)
        return; // a step on the way (unmaximized before full screen), or no change of full screen
    if (m_late && full == *m_late) {
        // The window manager carrying out the last request here, late.
        endLate();
        setEntered(full);
        setIsFull(full);
        return;
    }
    // Changed by other means.
    endLate();
    if (!full)
        setEntered(false);
    setIsFull(full);
}

void FullScreenFollower::settle()
{
    m_scheduler->cancel(m_settleTask);
    m_settleTask = 0;
    if (!m_asked)
        return;
    const bool full = reportedFull();
    // A full screen asked here and not reported (the window manager ignored
    // it, or the user undid it meanwhile, or it is late) is not this
    // player's, unless its report still comes within kLateMs.
    if (full != *m_asked) {
        setEntered(false);
        endLate();
        m_late = *m_asked;
        m_lateTask = m_scheduler->after(kLateMs - kSettleMs, this, [this] {
            m_lateTask = 0;
            m_late.reset();
        });
    }
    m_asked.reset();
    m_several = false;
    setIsFull(full);
}

void FullScreenFollower::endLate()
{
    m_scheduler->cancel(m_lateTask);
    m_lateTask = 0;
    m_late.reset();
}

void FullScreenFollower::setIsFull(bool full)
{
    if (m_isFull == full)
        return;
    m_isFull = full;
    emit isFullChanged();
}

void FullScreenFollower::setEntered(bool entered)
{
    if (m_entered == entered)
        return;
    m_entered = entered;
    emit enteredChanged();
}
