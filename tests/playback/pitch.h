#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QVector>
#include <QtGlobal>
#include <cmath>

// Listens to an engine's sound tap and tells the pitch of the latest half
// second of the first channel, by counting rising zero crossings.
class PitchMeter
{
public:
    void feed(const qint16 *samples, int frames, int channels, int rate)
    {
        QMutexLocker lock(&m_lock);
        m_rate = rate;
        for (int i = 0; i < frames; ++i)
            m_window.append(samples[i * channels]);
        const int keep = qMax(1, rate / 2);
        if (m_window.size() > keep)
            m_window.remove(0, m_window.size() - keep);
        m_frames += frames;
    }

    // Hz; 0 while less than half a second was heard or it was silent.
    double pitch() const
    {
        QMutexLocker lock(&m_lock);
        if (m_rate <= 0 || m_window.size() < m_rate / 2)
            return 0;
        int crossings = 0;
        int peak = 0;
        for (int i = 1; i < m_window.size(); ++i) {
            if (m_window[i - 1] < 0 && m_window[i] >= 0)
                ++crossings;
            peak = qMax(peak, qAbs(int(m_window[i])));
        }
        if (peak < 500)
            return 0;
        return crossings * double(m_rate) / m_window.size();
    }

    qint64 frames() const
    {
        QMutexLocker lock(&m_lock);
        return m_frames;
    }

    void reset()
    {
        QMutexLocker lock(&m_lock);
        m_window.clear();
    }

private:
    mutable QMutex m_lock;
    QVector<qint16> m_window;
    int m_rate = 0;
    qint64 m_frames = 0;
};
