#pragma once

// The benchmarks' side of bench_minimalplayer (minimalplayer.cpp), a process
// of its own: its window shown once started, then told what to open.
#include "benchloop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>
#include <ctime>

namespace BenchClock {

// The monotonic clock in ms, the same in every process.
inline double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace BenchClock

class MinimalPlayer
{
public:
    MinimalPlayer()
    {
        QObject::connect(&m_p, &QProcess::readyReadStandardOutput, &m_p, [this] { read(); });
    }
    ~MinimalPlayer()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        m_p.write("quit\n");
        if (!m_p.waitForFinished(5000)) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }

    // Starts it and waits for its window's first frame.
    bool start()
    {
        m_p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_minimalplayer"));
        if (qEnvironmentVariableIsSet("BENCH_CHILD_STDERR"))
            m_p.setStandardErrorFile(qEnvironmentVariable("BENCH_CHILD_STDERR"), QIODevice::Append);
        else
            m_p.setStandardErrorFile(QProcess::nullDevice());
        m_p.start();
        return m_p.waitForStarted(10000) && BenchLoop::waitFor([this] { return m_ready; }, 30000);
    }
    qint64 pid() const { return m_p.processId(); }

    // Opens `url` from its start; pictureAt() then tells when its first picture was drawn.
    void open(const QUrl &url)
    {
        m_pictureAt = -1;
        m_p.write("open " + url.toEncoded() + '\n');
    }
    // The monotonic ms at which the last opened item's first picture was drawn; -1: not yet.
    double pictureAt() const { return m_pictureAt; }
    bool stop()
    {
        m_stopped = false;
        m_p.write("stop\n");
        return BenchLoop::waitFor([this] { return m_stopped; }, 10000);
    }

    struct Count
    {
        int pictures = -1;
        int drawn = -1;
        double position = -1; // s
    };
    Count count()
    {
        m_count = {};
        m_p.write("count\n");
        BenchLoop::waitFor([this] { return m_count.pictures >= 0; }, 10000);
        return m_count;
    }
    // Resident MB; -1 when it did not answer.
    double memory()
    {
        m_memory = -1;
        m_p.write("memory\n");
        BenchLoop::waitFor([this] { return m_memory >= 0; }, 10000);
        return m_memory;
    }

private:
    void read()
    {
        while (m_p.canReadLine()) {
            const QList<QByteArray> f = m_p.readLine().trimmed().split(' ');
            if (f.value(0) == "ready")
                m_ready = true;
            else if (f.value(0) == "picture" && f.size() == 2)
                m_pictureAt = f[1].toDouble();
            else if (f.value(0) == "stopped")
                m_stopped = true;
            else if (f.value(0) == "count" && f.size() == 4)
                m_count = {f[1].toInt(), f[2].toInt(), f[3].toDouble()};
            else if (f.value(0) == "memory" && f.size() == 2)
                m_memory = f[1].toDouble();
        }
    }

    QProcess m_p;
    bool m_ready = false;
    bool m_stopped = false;
    double m_pictureAt = -1;
    Count m_count;
    double m_memory = -1;
};
