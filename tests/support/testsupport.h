#pragma once

#include <QString>
#include <QTemporaryDir>
#include <qcorotask.h>

namespace TestSupport {

// Runs a task to completion, spinning the event loop (loopback servers keep answering).
template <typename T>
auto run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

// A fresh empty folder for one test case.
QString freshDir(QTemporaryDir &holder);

} // namespace TestSupport
