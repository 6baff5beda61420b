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
class FakeWindowManager : public QObject
{
public:
    enum Order { RemoveFirst, AddFirst };

    FakeWindowManager(QWindow *window, Order order)
        : m_window(window), m_order(order), m_reported(window->windowStates())
    {
        connect(window, &QWindow::windowStateChanged, this, [this] {
            if (!m_reporting)
                m_requests.append(m_window->windowStates());
        });
    }

    // Requests not carried out yet.
    qsizetype pending() const { return m_requests.size(); }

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
        while (!m_requests.isEmpty())
            processOne();
    }

    void report(Qt::WindowStates states)
    {
        if (!m_window || states == m_reported)
            return;
        m_reported = states;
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
    Qt::WindowStates m_reported;
    QList<Qt::WindowStates> m_requests;
    bool m_reporting = false;
};
