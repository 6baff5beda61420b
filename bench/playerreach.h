#pragma once

// Reaching the section screen and its player's controller in the app's own
// window, for the benchmarks that play there.

#include "benchroot.h"
#include "playercontroller.h"

#include <QQuickItem>
#include <QQuickWindow>

inline QQuickItem *sectionView(QQuickWindow *w)
{
    QQuickItem *stack = findItem(w->contentItem(), QStringLiteral("screenStack"));
    QQuickItem *screen = stack ? stack->property("current").value<QQuickItem *>() : nullptr;
    return screen ? findItem(screen, QStringLiteral("sectionView")) : nullptr;
}

inline PlayerController *playerOf(QQuickItem *view)
{
    auto *layer = view->findChild<QQuickItem *>(QStringLiteral("playerLayer"));
    QObject *player = layer ? layer->property("item").value<QObject *>() : nullptr;
    QObject *vm = player ? player->property("vm").value<QObject *>() : nullptr;
    return vm ? vm->property("ctl").value<PlayerController *>() : nullptr;
}
