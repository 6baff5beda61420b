#pragma once

// When the first picture of a newly opened item is drawn in a window: a
// picture reaches one of the window's video sinks (a VideoOutput's) and a
// frame synchronised after that is drawn. A sink counts once it shows nothing
// (an engine clears its sink as it opens another item; a sink made after
// arm() shows nothing yet): the pictures of an item that went, or of another
// player still playing beside, do not.
#include "minimalclient.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QVideoFrame>
#include <QVideoSink>
#include <atomic>

class PictureWatch : public QObject
{
public:
    explicit PictureWatch(QQuickWindow *window) : m_window(window)
    {
        connect(
            window, &QQuickWindow::afterSynchronizing, this,
            [this] {
                if (m_arrived)
                    m_synced = true;
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (m_synced && m_drawnAt.load() < 0) {
                    m_drawnAt = BenchClock::monotonicMs();
                    BenchLoop::wake();
                }
            },
            Qt::DirectConnection);
    }

    // From now on: the sinks there are now count once they show nothing.
    void arm()
    {
        m_arrived = false;
        m_synced = false;
        m_drawnAt = -1;
        m_counting.clear();
        for (QVideoSink *s : sinks()) {
            watch(s);
            if (!s->videoFrame().isValid())
                m_counting.insert(s);
        }
    }
    // Main thread, while waiting: takes in the sinks made since arm().
    void poll()
    {
        for (QVideoSink *s : sinks())
            if (!m_watched.contains(s)) {
                watch(s);
                m_counting.insert(s);
            }
    }
    // The monotonic ms of the frame that first drew the new item's picture; -1: not yet.
    double drawnAt() const { return m_drawnAt.load(); }

private:
    // The sinks of the VideoOutputs in the window's item tree (items a
    // Repeater or a Loader made may have no QObject parent).
    QList<QVideoSink *> sinks() const
    {
        QList<QVideoSink *> out;
        collect(m_window->contentItem(), out);
        return out;
    }
    static void collect(QQuickItem *item, QList<QVideoSink *> &out)
    {
        for (QQuickItem *c : item->childItems()) {
            if (c->metaObject()->indexOfProperty("videoSink") >= 0)
                if (auto *s = c->property("videoSink").value<QVideoSink *>(); s && !out.contains(s))
                    out << s;
            collect(c, out);
        }
    }
    void watch(QVideoSink *s)
    {
        if (m_watched.contains(s))
            return;
        m_watched.insert(s);
        connect(s, &QObject::destroyed, this, [this, s] {
            m_watched.remove(s);
            m_counting.remove(s);
        });
        // Frames reach the sinks on the main thread.
        connect(s, &QVideoSink::videoFrameChanged, this, [this, s](const QVideoFrame &f) {
            if (!f.isValid())
                m_counting.insert(s);
            else if (m_counting.contains(s))
                m_arrived = true;
        });
    }

    QQuickWindow *m_window;
    QSet<QVideoSink *> m_watched;
    QSet<QVideoSink *> m_counting;
    std::atomic<bool> m_arrived{false};
    std::atomic<bool> m_synced{false};
    std::atomic<double> m_drawnAt{-1};
};
