/*
 * Carries signals into the event loop through a pipe: the handler writes the signal's number as
 * one byte, and a notifier on the read end emits received outside signal context. g_writeFd links
 * the two and also marks that an object is live.
 */
#include "quitsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The write end of the live object's pipe; a signal handler may only write to it.
volatile sig_atomic_t g_writeFd = -1;
struct sigaction g_former[NSIG];

void onSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int savedErrno = errno;
    const int fd = g_writeFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals(std::initializer_list<int> which, QObject *parent) : QObject(parent)
{
    if (g_writeFd >= 0 || ::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Several signals may be waiting; the non-blocking read ends the loop once the pipe is
        // empty.
        while (::read(m_fds[0], &byte, 1) == 1)
            emit received(byte);
    });
    // Set before any handler is installed, so a signal arriving at once finds the pipe.
    g_writeFd = m_fds[1];
    for (int signal : which) {
        struct sigaction act = {};
        act.sa_handler = &onSignal;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESTART;
        if (signal > 0 && signal < NSIG && ::sigaction(signal, &act, &g_former[signal]) == 0)
            m_signals << signal;
    }
    m_active = !m_signals.isEmpty();
}

QuitSignals::~QuitSignals()
{
    // Handlers go first, so none is left to write once the pipe is closed.
    for (int signal : std::as_const(m_signals))
        ::sigaction(signal, &g_former[signal], nullptr);
    if (m_fds[1] >= 0 && g_writeFd == m_fds[1])
        g_writeFd = -1;
    m_notifier.reset();
    for (int fd : m_fds)
        if (fd >= 0)
            ::close(fd);
}
