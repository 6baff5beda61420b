/*
 * Restores, shows, raises and activates a window; null does nothing.
 */
#include "frontwindow.h"

#include <QWindow>

void bringToFront(QWindow *window)
{
    if (!window)
        return;
    // Only this bit goes: a maximised window comes back maximised.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
