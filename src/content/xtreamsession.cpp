/*
 * Keeps the settings shared by requests: a null clock falls back to the system one, and time-outs
 * are raised to at least 1 ms.
 */
#include "xtreamsession.h"

#include "clock.h"

#include <QNetworkAccessManager>

XtreamSession::XtreamSession(QNetworkAccessManager *nam, QByteArray userAgent, Clock *clock)
    : m_nam(nam), m_userAgent(std::move(userAgent)), m_clock(clock ? clock : Clock::system())
{
}

void XtreamSession::setTimeouts(int requestMs, int resourceMs)
{
    m_requestTimeoutMs = qMax(1, requestMs);
    m_resourceTimeoutMs = qMax(1, resourceMs);
}
