#pragma once

// Frame figures of a window: the moments its frames were swapped (from
// QQuickWindow::frameSwapped, on whichever thread renders) and the gaps
// between them.
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <algorithm>

struct FrameGaps
{
    int frames = 0;
    double seconds = 0;
    double fps = 0;
    double worstMs = 0;
    double p99Ms = 0;
    int over(double ms) const { return int(std::count_if(gapsMs.begin(), gapsMs.end(), [ms](double g) { return g > ms; })); }
    QList<double> gapsMs; // sorted
};

class FrameLog
{
public:
    // Called from the frameSwapped connection (nanoseconds on one clock).
    void add(qint64 ns)
    {
        QMutexLocker lock(&m_mutex);
        m_swaps.append(ns);
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_swaps.clear();
    }
    QList<qint64> swaps() const
    {
        QMutexLocker lock(&m_mutex);
        return m_swaps;
    }
    int count() const { return int(swaps().size()); }
    qint64 first() const { return swaps().value(0); }
    qint64 last() const
    {
        const QList<qint64> s = swaps();
        return s.isEmpty() ? 0 : s.last();
    }

    // "length@start" of each gap over `ms`, its start in ms after the first frame.
    QString longOnes(double ms) const
    {
        const QList<qint64> s = swaps();
        QStringList out;
        for (int i = 1; i < s.size(); ++i)
            if ((s[i] - s[i - 1]) / 1e6 > ms)
                out << QStringLiteral("%1@%2").arg((s[i] - s[i - 1]) / 1e6, 0, 'f', 0).arg((s[i - 1] - s[0]) / 1e6, 0, 'f', 0);
        return out.join(QLatin1Char(' '));
    }

    FrameGaps gaps() const
    {
        const QList<qint64> s = swaps();
        FrameGaps g;
        g.frames = int(s.size());
        for (int i = 1; i < s.size(); ++i)
            g.gapsMs << (s[i] - s[i - 1]) / 1e6;
        std::sort(g.gapsMs.begin(), g.gapsMs.end());
        g.seconds = s.size() > 1 ? (s.last() - s.first()) / 1e9 : 0;
        g.fps = g.seconds > 0 ? (s.size() - 1) / g.seconds : 0;
        g.worstMs = g.gapsMs.isEmpty() ? 0 : g.gapsMs.last();
        g.p99Ms = g.gapsMs.isEmpty() ? 0 : g.gapsMs[int(g.gapsMs.size() * 0.99)];
        return g;
    }

private:
    mutable QMutex m_mutex;
    QList<qint64> m_swaps;
};
