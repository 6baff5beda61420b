/*
 * Steps a carousel's index with wraparound, so index 2 of 3 goes to 0, and brings it back to 0
 * when a new count no longer reaches it.
 */
#include "carouselstate.h"

#include <algorithm>

void CarouselState::setCount(int count)
{
    count = std::max(count, 0);
    if (count == m_count)
        return;
    m_count = count;
    emit countChanged();
    // An index already at 0 stays put without a signal, even when the list becomes empty.
    if (m_index >= m_count && m_index != 0) {
        m_index = 0;
        emit indexChanged();
    }
}

void CarouselState::advance(int fadeMs)
{
    if (m_count < 2)
        return;
    if (fadeMs != m_fadeMs) {
        m_fadeMs = fadeMs;
        emit fadeMsChanged();
    }
    m_index = (m_index + 1) % m_count;
    emit indexChanged();
}
