#pragma once

// Reaching the section screen and its player's controller in the app's own
// window, for the benchmarks that play there.

#include "benchloop.h"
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

// Opens the movie `id`'s page in the section screen `movies` and waits for its
// play button; nullptr when it does not show.
inline QQuickItem *openMoviePage(QQuickItem *movies, qint64 id)
{
    QMetaObject::invokeMethod(movies, "open", Q_ARG(QVariant, QVariant(id)));
    QQuickItem *playButton = nullptr;
    const bool shown = BenchLoop::waitFor(
        [&] {
            playButton = movies->findChild<QQuickItem *>(QStringLiteral("detailPlay"));
            return playButton && playButton->isVisible();
        },
        20000);
    return shown ? playButton : nullptr;
}
