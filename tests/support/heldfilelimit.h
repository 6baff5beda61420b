#pragma once

#include <atomic>
#include <csignal>
#include <ctime>
#include <sys/resource.h>

// A file size limit for the whole process, lifted when it goes. The first
// write that meets it is held on its thread until release(), and then fails.
class HeldFileLimit
{
public:
    explicit HeldFileLimit(rlim_t bytes)
    {
        s_held = false;
        s_release = false;
        struct sigaction act = {};
        act.sa_handler = &onLimit;
        sigemptyset(&act.sa_mask);
        m_ok = sigaction(SIGXFSZ, &act, &m_oldAction) == 0 && getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        struct rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~HeldFileLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        release();
        sigaction(SIGXFSZ, &m_oldAction, nullptr);
    }
    bool ok() const { return m_ok; }
    bool holding() const { return s_held; }
    void release() { s_release = true; }

private:
    static void onLimit(int)
    {
        if (s_held.exchange(true))
            return;
        const timespec pause{0, 1'000'000};
        while (!s_release)
            nanosleep(&pause, nullptr);
    }
    static inline std::atomic<bool> s_held{false};
    static inline std::atomic<bool> s_release{false};
    struct rlimit m_old = {};
    struct sigaction m_oldAction = {};
    bool m_ok = false;
};
