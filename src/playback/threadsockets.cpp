/*
 * Finds the sockets a thread of this process is blocked on and shuts down those connected to a
 * given port. The kernel's /proc/self/task entries supply both halves: a thread's name leads to
 * its id, and its id leads to the system call it sits in, whose arguments give the descriptors.
 * Each descriptor is then checked to be a TCP connection to the port before it is shut down.
 * Nothing is kept between calls, so every answer is a snapshot that a running thread can outdate
 * at once.
 */
#include "threadsockets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

pid_t currentThreadId()
{
    return pid_t(syscall(SYS_gettid));
}

void nameThisThread(const char *name)
{
    prctl(PR_SET_NAME, name, 0, 0, 0);
}

std::vector<pid_t> threadsNamed(const char *name)
{
    std::vector<pid_t> out;
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return out;
    while (const dirent *e = readdir(dir)) {
        char *end = nullptr;
        const long tid = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", which are not wholly numbers.
        if (end == e->d_name || *end != '\0' || tid <= 0)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%ld/comm", tid);
        FILE *f = std::fopen(path, "re");
        // A thread may end between the listing and this open; it is left out and the scan goes on.
        if (!f)
            continue;
        char comm[32] = {};
        const bool read = std::fgets(comm, sizeof comm, f) != nullptr;
        std::fclose(f);
        if (!read)
            continue;
        // The kernel ends the name with a newline, which would defeat the exact comparison below.
        comm[std::strcspn(comm, "\n")] = '\0';
        if (std::strcmp(comm, name) == 0)
            out.push_back(pid_t(tid));
    }
    closedir(dir);
    return out;
}

namespace {

// The system call thread `tid` is blocked in and its first arguments, as
// /proc tells them ("nr a1 .. a6 sp pc"; "running" or "-1 ..." otherwise).
bool blockedCall(pid_t tid, long *nr, unsigned long args[3])
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(tid));
    FILE *f = std::fopen(path, "re");
    if (!f)
        return false;
    char line[512];
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read)
        return false;
    char *end = nullptr;
    const long n = std::strtol(line, &end, 10);
    // "running" has no digits, so `end` stays at `line`; "-1" parses but is negative. Both mean
    // there is no call to examine.
    if (end == line || n < 0)
        return false;
    char *p = end;
    for (int i = 0; i < 3; ++i) {
        // Base 16 takes the 0x prefix: "0 0x1c 0x7f10 0x400" gives call 0 and a first argument of
        // 28.
        args[i] = std::strtoul(p, &end, 16);
        if (end == p)
            return false;
        p = end;
    }
    *nr = n;
    return true;
}

// A TCP connection (over IPv4 or IPv6) to `port`.
bool isConnectionTo(int fd, quint16 port)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    int type = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer{};
    len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
        return false;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port) == port;
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port) == port;
    return false;
}

} // namespace

int shutDownSocketsWaitedOn(pid_t tid, quint16 port)
{
    // Never the program's main thread: its event loop waits on the program's
    // own connections.
    long nr = -1;
    unsigned long args[3] = {0, 0, 0};
    if (tid <= 0 || tid == getpid() || !blockedCall(tid, &nr, args))
        return 0;
    std::vector<int> fds;
    switch (nr) {
#ifdef __NR_read
    case __NR_read:
#endif
#ifdef __NR_readv
    case __NR_readv:
#endif
#ifdef __NR_recvfrom
    case __NR_recvfrom:
#endif
#ifdef __NR_recvmsg
    case __NR_recvmsg:
#endif
        // All four calls take the descriptor as their first argument.
        fds.push_back(int(args[0]));
        break;
#ifdef __NR_poll
    case __NR_poll:
#endif
    case __NR_ppoll: {
        // The descriptors it polls are in its own memory (this process's):
        // read without trusting the address, which may be gone by now.
        const size_t count = std::min<unsigned long>(args[1], 64);
        std::vector<pollfd> polled(count);
        iovec local{polled.data(), count * sizeof(pollfd)};
        iovec remote{reinterpret_cast<void *>(args[0]), count * sizeof(pollfd)};
        // A failed or partial copy adds no descriptors, so the result is then 0.
        if (count > 0 && process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == ssize_t(local.iov_len))
            for (const pollfd &p : polled)
                fds.push_back(p.fd);
        break;
    }
    default:
        return 0;
    }
    int closed = 0;
    // Negative entries, which poll ignores, are turned down by isConnectionTo().
    for (int fd : fds)
        if (isConnectionTo(fd, port) && shutdown(fd, SHUT_RDWR) == 0)
            ++closed;
    return closed;
}
