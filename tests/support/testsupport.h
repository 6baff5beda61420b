#pragma once

#include <QString>
#include <qcorotask.h>

namespace TestSupport {

// Runs a task to completion, spinning the event loop (loopback servers keep answering).
template <typename T>
auto run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace TestSupport
