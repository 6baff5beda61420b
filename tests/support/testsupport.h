#pragma once

#include <QFile>
#include <QString>
#include <qcorotask.h>

namespace TestSupport {

// Runs a task to completion, spinning the event loop (loopback servers keep answering).
template <typename T>
auto run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

// Whether a library whose file name contains `name` is in the process.
inline bool mapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace TestSupport
