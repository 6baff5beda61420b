#include "fullscreen.h"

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

bool toggle(QWindow *window)
{
    if (!window)
        return false;
    if (isFull(window)) {
        const QVariant before = window->property(kStatesBefore);
        window->setProperty(kStatesBefore, QVariant());
        const Qt::WindowStates states = before.isValid()
            ? Qt::WindowStates(before.toInt()) & ~(Qt::WindowFullScreen | Qt::WindowMinimized)
            : Qt::WindowNoState;
        if (states & Qt::WindowMaximized)
            window->showMaximized();
        else
            window->showNormal();
        return false;
    }
    window->setProperty(kStatesBefore, int(window->windowStates()));
    window->showFullScreen();
    return true;
}

} // namespace FullScreen
