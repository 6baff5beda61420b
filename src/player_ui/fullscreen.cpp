#include "fullscreen.h"

#include <QGuiApplication>
#include <QQuickWindow>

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

bool toggle(QWindow *window)
{
    if (!window)
        return false;
    if (isFull(window)) {
        window->showNormal();
        return false;
    }
    window->showFullScreen();
    return true;
}

} // namespace FullScreen
