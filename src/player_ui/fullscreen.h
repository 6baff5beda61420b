#pragma once

class QWindow;

// The application window's full screen, for the player.
namespace FullScreen {
// The window to act on: the focus window, else the first visible Qt Quick window.
QWindow *appWindow();
bool isFull(const QWindow *window);
// Enters full screen when the window is not in it, else leaves it for the
// state it had before (maximized or normal). Returns whether it entered. A
// null window is left alone (returns false).
bool toggle(QWindow *window);
} // namespace FullScreen
