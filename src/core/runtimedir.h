#pragma once

#include <QString>

// The session normally names a runtime folder (XDG_RUNTIME_DIR) for sockets and
// other files of one run. Started without one (a root shell, a service, a
// container), the program makes its own under `base`, mode 0700 and owned by
// this user, and points XDG_RUNTIME_DIR at it before Qt or any child process
// reads it. A folder of that name that is not a private directory of this user
// is left alone, and a fresh one with a unique name is made instead.
// Returns the runtime folder in use; empty when none could be made.
QString provideRuntimeDir(const QString &base);
