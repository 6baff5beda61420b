#pragma once

// Processor time by thread, from /proc: of this process's threads (with
// their names, the window's own thread being the one whose id is the
// process's), and of another whole process.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <unistd.h>

namespace ThreadCpu {

struct Ticks
{
    QString name;
    long long ticks = 0; // user + system, in clock ticks
};

// "comm" and user+system ticks of one /proc/.../stat file.
inline bool readStat(const QString &path, Ticks &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = f.readAll();
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    out.name = QString::fromLocal8Bit(line.mid(open + 1, close - open - 1));
    // Fields after the name: state is the 3rd, utime the 14th, stime the 15th.
    const QList<QByteArray> f3 = line.mid(close + 2).split(' ');
    if (f3.size() < 13)
        return false;
    out.ticks = f3[11].toLongLong() + f3[12].toLongLong();
    return true;
}

inline double secondsOf(long long ticks) { return double(ticks) / double(sysconf(_SC_CLK_TCK)); }

// Every thread of this process now, by thread id.
inline QMap<int, Ticks> threads()
{
    QMap<int, Ticks> out;
    const QString base = QStringLiteral("/proc/self/task");
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        Ticks t;
        if (readStat(base + QLatin1Char('/') + tid + QStringLiteral("/stat"), t))
            out.insert(tid.toInt(), t);
    }
    return out;
}

// Another process, all its threads together; -1 when it is gone.
inline long long processTicks(qint64 pid)
{
    Ticks t;
    return readStat(QStringLiteral("/proc/%1/stat").arg(pid), t) ? t.ticks : -1;
}

// What each thread used between two readings, summed by name with the
// digits at its end taken off (llvmpipe-0, llvmpipe-1 -> llvmpipe-#);
// threads in `skip` are left out.
inline QMap<QString, double> between(const QMap<int, Ticks> &before, const QMap<int, Ticks> &after,
                                     const QList<int> &skip, double *total, double *windowThread)
{
    QMap<QString, double> byName;
    *total = 0;
    *windowThread = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (skip.contains(it.key()))
            continue;
        const long long used = it->ticks - before.value(it.key()).ticks;
        if (used <= 0)
            continue;
        const double s = secondsOf(used);
        *total += s;
        if (it.key() == int(::getpid()))
            *windowThread += s;
        QString name = it.key() == int(::getpid()) ? QStringLiteral("(window thread)") : it->name;
        while (!name.isEmpty() && name.back().isDigit())
            name.chop(1);
        if (name != it->name && it.key() != int(::getpid()))
            name += QLatin1Char('#');
        byName[name] += s;
    }
    return byName;
}

} // namespace ThreadCpu
