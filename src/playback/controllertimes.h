#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>

// Times the controller takes from outside (an item's resume point, a seek
// target, an engine's report) may be anything a double holds.
inline double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0;
}

// libVLC takes times as 32-bit milliseconds.
inline qint64 vlcMs(double secs)
{
    constexpr double maxMs = double(std::numeric_limits<qint32>::max());
    const double ms = qBound(0.0, finiteOr0(secs) * 1000, maxMs);
    return qint64(ms);
}
