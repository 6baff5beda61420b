#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <atomic>

// Hands decoded frames from an engine's streaming thread to a QVideoSink on
// the main thread. Only the newest frame waits: when the main thread is
// busy, older frames are dropped instead of piling up in the event queue.
class FrameRelay : public QObject
{
    Q_OBJECT
public:
    explicit FrameRelay(QObject *parent = nullptr) : QObject(parent) {}

    // Main thread. Frames go to this sink from now on; none when null.
    void setSink(QVideoSink *sink);
    QVideoSink *sink() const { return m_sink; }

    // Any thread.
    void push(const QVideoFrame &frame);
    // Main thread: shows an empty frame (nothing) and drops a waiting one.
    void clear();

    // Frames handed to the sink so far (main thread).
    quint64 delivered() const { return m_delivered; }

private:
    void deliver();

    QPointer<QVideoSink> m_sink;
    QMutex m_lock;
    QVideoFrame m_waiting; // guarded by m_lock
    std::atomic<bool> m_posted{false};
    quint64 m_delivered = 0;
};

// An empty frame of `format` mapped for writing; copies planes into it.
// Returns an invalid frame when the format cannot be allocated.
struct FramePlane
{
    const uchar *data = nullptr;
    int stride = 0; // bytes per source row
};
QVideoFrame copyFrame(const QVideoFrameFormat &format, const FramePlane *planes, int planeCount);
