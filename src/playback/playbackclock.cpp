/*
 * Stores each new time or length before signalling it, so slots read the current value.
 */
#include "playbackclock.h"

void PlaybackClock::setTime(double secs)
{
    if (m_time == secs)
        return;
    m_time = secs;
    emit timeChanged();
}

void PlaybackClock::setDuration(double secs)
{
    if (m_duration == secs)
        return;
    m_duration = secs;
    emit durationChanged();
}
