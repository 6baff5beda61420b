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

FullScreenFollower::FullScreenFollower(QObject *parent)
    : QObject(parent)
{
}

void FullScreenFollower::watch(QWindow *window)
{
    if (window == m_window)
        return;
    QObject::disconnect(m_stateConnection);
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_reportedFull = FullScreen::isFull(window);
    m_unreported = 0;
    m_askedFull = m_reportedFull;
    if (window) {
        // The state as the window has it now, whether asked here or reported.
        m_stateConnection = connect(window, &QWindow::windowStateChanged, this,
                                    [this] { setIsFull(FullScreen::isFull(m_window)); });
        // The window system's reports only: the window's own state changes
        // at once when asked, without this event.
        window->installEventFilter(this);
    }
    setIsFull(FullScreen::isFull(window));
}

bool FullScreenFollower::headsForFull() const
{
    return m_unreported > 0 ? m_askedFull : FullScreen::isFull(m_window);
}

void FullScreenFollower::toggle()
{
    if (!m_window)
        return;
    const bool full = headsForFull();
    if (full) {
        m_backTo = FullScreen::leave(m_window);
    } else {
        // While an earlier leave is on its way the window may show a passing
        // step (neither maximized nor full): come back to what that leave asked for.
        FullScreen::enter(m_window, m_unreported > 0 ? m_backTo : m_window->windowStates());
    }
    m_askedFull = !full;
    ++m_unreported;
    setEntered(!full);
}

void FullScreenFollower::leaveEntered()
{
    if (m_entered && m_window && headsForFull())
        toggle();
}

bool FullScreenFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && watched == m_window)
        onReport();
    return false;
}

void FullScreenFollower::onReport()
{
    const bool full = FullScreen::isFull(m_window);
    if (full == m_reportedFull)
        return; // a step on the way (unmaximized before full screen), or no change of full screen
    m_reportedFull = full;
    if (m_unreported > 0) {
        --m_unreported; // the window system catching up with a change asked here
        return;
    }
    // Changed by other means.
    m_askedFull = full;
    if (!full)
        setEntered(false);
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
