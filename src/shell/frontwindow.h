#pragma once

class QWindow;

// Shows `window` in front of the others: out of the minimised state, raised
// and asked for the keyboard focus (the window manager may decline it).
void bringToFront(QWindow *window);
