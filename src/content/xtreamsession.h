#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>

class Clock;

// The HTTP side shared by every XtreamClient of the process: one network
// manager, the user agent "Lumora/<version>", and the two time-outs of a
// player-API request. Built once by the composition root (tests build their
// own, with short time-outs and a manual clock). Used on the main thread;
// answers are read into JSON on worker threads.
class XtreamSession
{
public:
    static constexpr int defaultRequestTimeoutMs = 20'000;   // no data for this long
    static constexpr int defaultResourceTimeoutMs = 180'000; // the whole transfer

    XtreamSession(QNetworkAccessManager *nam, QByteArray userAgent, Clock *clock);

    QNetworkAccessManager *nam() const { return m_nam; }
    QByteArray userAgent() const { return m_userAgent; }
    Clock *clock() const { return m_clock; }

    int requestTimeoutMs() const { return m_requestTimeoutMs; }
    int resourceTimeoutMs() const { return m_resourceTimeoutMs; }
    void setTimeouts(int requestMs, int resourceMs);

private:
    QPointer<QNetworkAccessManager> m_nam;
    QByteArray m_userAgent;
    Clock *m_clock;
    int m_requestTimeoutMs = defaultRequestTimeoutMs;
    int m_resourceTimeoutMs = defaultResourceTimeoutMs;
};
