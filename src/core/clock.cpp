/*
 * Reads the wall clock, and shares one instance that callers must not delete.
 */
#include "clock.h"

qint64 Clock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

Clock *Clock::system()
{
    static Clock c;
    return &c;
}
