#pragma once

#include <QtGlobal>
#include <sys/types.h>

#include <vector>

// The calling thread's id as the kernel knows it.
pid_t currentThreadId();

// Names the calling thread (15 bytes at most): the threads it starts from
// now on take the same name.
void nameThisThread(const char *name);
// The threads of this process with that name.
std::vector<pid_t> threadsNamed(const char *name);

// Ends the network connections to `port` that thread `tid` of this process is
// waiting on (blocked in a read or a poll of them): each is shut down, so the wait
// returns and the connection closes. The descriptors stay open for their
// owner to close. Returns how many were shut down; 0 when the thread is gone,
// runs, or waits on anything else.
//
// For a player that will not stop because a server holds its download: the
// thread that reads it knows no other way to give up.
int shutDownSocketsWaitedOn(pid_t tid, quint16 port);
