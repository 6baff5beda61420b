#include "nofileopen.h"

#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr unsigned kArch = AUDIT_ARCH_I386;
#else
constexpr unsigned kArch = 0; // no check of the calling convention
#endif

// The system calls that open a file or start a program.
constexpr long kOpening[] = {
#ifdef __NR_open
    __NR_open,
#endif
#ifdef __NR_creat
    __NR_creat,
#endif
    __NR_openat,
#ifdef __NR_openat2
    __NR_openat2,
#endif
    __NR_open_by_handle_at,
    __NR_execve,
#ifdef __NR_execveat
    __NR_execveat,
#endif
#ifdef __NR_uselib
    __NR_uselib,
#endif
};
constexpr int kOpeningCount = int(sizeof kOpening / sizeof kOpening[0]);

// The system calls that make a network connection.
constexpr long kConnecting[] = {
#ifdef __NR_socketcall
    __NR_socketcall,
#endif
    __NR_connect,
};
constexpr int kConnectingCount = int(sizeof kConnecting / sizeof kConnecting[0]);

// Bars the calling thread (and the threads it starts later) from `calls`.
template<int kCount>
bool barCalls(const long (&calls)[kCount])
{
    constexpr unsigned deny = SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA);
    // Load the architecture: a call made with another convention is refused
    // whatever it is. Then the number: any of `calls` is refused.
    sock_filter program[8 + kCount];
    int n = 0;
    program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    if (kArch != 0) {
        program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0);
        program[n++] = BPF_STMT(BPF_RET | BPF_K, deny);
    }
    program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    // The x32 calling convention numbers the same calls apart.
    program[n++] = BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1);
    program[n++] = BPF_STMT(BPF_RET | BPF_K, deny);
#endif
    for (int i = 0; i < kCount; ++i) {
        // Jump to the refusal after the allowance at the end.
        const int toDeny = kCount - i;
        program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(calls[i]), __u8(toDeny), 0);
    }
    program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    program[n++] = BPF_STMT(BPF_RET | BPF_K, deny);
    sock_fprog prog{static_cast<unsigned short>(n), program};
    // Both apply to this thread only (no synchronisation flag is given).
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) == 0;
}

} // namespace

bool barFileOpening()
{
    static_assert(kOpeningCount > 0);
    return barCalls(kOpening);
}

bool barConnecting()
{
    static_assert(kConnectingCount > 0);
    return barCalls(kConnecting);
}
