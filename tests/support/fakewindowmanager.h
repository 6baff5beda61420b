#pragma once

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QWindowStateChangeEvent>

// A window manager for one window on a display that has none (Xvfb): it
// notes each state the program asks of the window and carries the requests
// out when the test says so, reporting them as a window manager's reports
// reach the program: the window takes the reported state (its state-change
// signal when that differs from what the window had), then receives the
// window system's state-change event. A change between maximized and full
// screen goes through a step of its own, "neither" when the old state is
// taken off first, "both" when the new one is put on first; a report equal
// to the previous report is not sent. `report()` is a change by the window
// manager's own means (its key, its title bar).
//
// Modes: Reporting reports every step of every request. Coalescing carries
// out the requests pending together as one and reports only where they end,
// as the window system does when they came in one event-loop turn (it reports
// a state only when it differs from the last one it reported). Ignoring drops
// every request made while it is set: never carried out, never reported.
class FakeWindowManager : public QObject
{
public:
    enum Order { RemoveFirst, AddFirst };
    enum Mode { Reporting, Coalescing, Ignoring };

    FakeWindowManager(QWindow *window, Order order)
        : m_window(window), m_order(order), m_reported(window->windowStates()), m_sent(m_reported)
    {
        connect(window, &QWindow::windowStateChanged, this, [this] {
            // The window system sends no request for the state it last sent or had reported.
            const Qt::WindowStates asked = m_window->windowStates();
            if (m_reporting || asked == m_sent)
                return;
            m_sent = asked;
            if (m_mode != Ignoring)
                m_requests.append(asked);
        });
    }

    void setMode(Mode mode) { m_mode = mode; }

    // Requests not carried out yet.
    qsizetype pending() const { return m_requests.size(); }
    // Full screen as last reported to the program.
    bool reportedFull() const { return m_reported.testFlag(Qt::WindowFullScreen); }

    // Carries out the oldest request.
    void processOne()
    {
        if (m_requests.isEmpty())
            return;
        const Qt::WindowStates target = m_requests.takeFirst() & kShown;
        const Qt::WindowStates step = m_order == RemoveFirst ? (m_reported & target) : (m_reported | target);
        report(step);
        report(target);
    }
    void processAll()
    {
        if (m_mode == Coalescing && !m_requests.isEmpty()) {
            const Qt::WindowStates target = m_requests.last() & kShown;
            m_requests.clear();
            report(target);
        }
        while (!m_requests.isEmpty())
            processOne();
    }

    void report(Qt::WindowStates states)
    {
        if (!m_window || states == m_reported)
            return;
        m_reported = states;
        m_sent = states;
        const Qt::WindowStates old = m_window->windowStates();
        m_reporting = true;
        m_window->setWindowStates(states);
        QWindowStateChangeEvent event(old);
        QCoreApplication::sendEvent(m_window, &event);
        m_reporting = false;
    }

private:
    static constexpr Qt::WindowStates kShown = Qt::WindowMaximized | Qt::WindowFullScreen;

    QPointer<QWindow> m_window;
    Order m_order;
    Mode m_mode = Reporting;
    Qt::WindowStates m_reported;
    Qt::WindowStates m_sent;
    QList<Qt::WindowStates> m_requests;
    bool m_reporting = false;
};
