/*
 * Passes video frames from any thread to a sink on the relay's own thread, through a single slot
 * that a newer frame overwrites. push() fills the slot and queues deliver() unless a call is
 * already pending; deliver() empties it into the sink. copyFrame() builds a frame that owns its
 * pixels from an engine's raw planes.
 */
#include "framerelay.h"

#include <QMutexLocker>
#include <cstring>

void FrameRelay::setSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    if (m_sink)
        m_sink->setVideoFrame(QVideoFrame());
    m_sink = sink;
}

void FrameRelay::push(const QVideoFrame &frame)
{
    {
        QMutexLocker lock(&m_lock);
        m_waiting = frame;
    }
    if (!m_posted.exchange(true))
        QMetaObject::invokeMethod(this, &FrameRelay::deliver, Qt::QueuedConnection);
}

void FrameRelay::clear()
{
    {
        QMutexLocker lock(&m_lock);
        m_waiting = QVideoFrame();
    }
    if (m_sink)
        m_sink->setVideoFrame(QVideoFrame());
}

void FrameRelay::deliver()
{
    // Lowered before the slot is read: were it lowered afterwards, a frame pushed in between would
    // queue no call and wait for the next push.
    m_posted = false;
    QVideoFrame frame;
    {
        QMutexLocker lock(&m_lock);
        frame = std::exchange(m_waiting, QVideoFrame());
    }
    if (!frame.isValid() || !m_sink)
        return;
    m_sink->setVideoFrame(frame);
    ++m_delivered;
}

QVideoFrame copyFrame(const QVideoFrameFormat &format, const FramePlane *planes, int planeCount)
{
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int height = format.frameHeight();
    const int n = qMin(planeCount, frame.planeCount());
    for (int p = 0; p < n; ++p) {
        // Chroma planes of 4:2:0 formats have half the rows.
        const bool half = p > 0 && (format.pixelFormat() == QVideoFrameFormat::Format_YUV420P
                                    || format.pixelFormat() == QVideoFrameFormat::Format_NV12);
        // Rounded up so an odd height keeps its last chroma row: 5 rows of luma have 3 of chroma.
        const int rows = half ? (height + 1) / 2 : height;
        const int dstStride = frame.bytesPerLine(p);
        const int row = qMin(dstStride, planes[p].stride);
        uchar *dst = frame.bits(p);
        const uchar *src = planes[p].data;
        if (!dst || !src)
            continue;
        if (dstStride == planes[p].stride) {
            std::memcpy(dst, src, size_t(dstStride) * size_t(rows));
        } else {
            // Row padding differs, so each row starts at its own side's stride and only the
            // shorter length is copied.
            for (int y = 0; y < rows; ++y)
                std::memcpy(dst + size_t(y) * dstStride, src + size_t(y) * planes[p].stride, size_t(row));
        }
    }
    frame.unmap();
    return frame;
}
