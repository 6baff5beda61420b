#pragma once

// Waiting in the benchmarks in a blocking event loop: the main thread sleeps
// until an event comes, so a processor figure counts the work measured and
// not the wait. (A loop of processEvents() with a time limit never sleeps:
// it returns at once when nothing is queued and spins a whole core.)
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>

namespace BenchLoop {

// Runs the event loop until `done` holds or `ms` passed; false on time-out.
// `done` is checked whenever the loop has handled what was queued and is
// about to sleep. A condition that another thread makes true without posting
// anything must call wake(); a slow check (every 50 ms) catches the rest.
inline bool waitFor(const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    bool met = false;
    const auto check = [&] {
        if (!met && done()) {
            met = true;
            loop.quit();
        }
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer slow;
    QObject::connect(&slow, &QTimer::timeout, &loop, check);
    const auto beforeSleep =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, check);
    deadline.start(ms);
    slow.start(50);
    loop.exec();
    QObject::disconnect(beforeSleep);
    return met || done();
}

// Runs the event loop for `ms`, asleep whenever nothing is queued.
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Any thread: wakes the main thread's loop so that waitFor() checks again.
inline void wake()
{
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        d->wakeUp();
}

} // namespace BenchLoop
