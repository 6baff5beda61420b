#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <dlfcn.h>

// A system library the program does not link but opens at its first use, by
// its soname (found the way linked libraries are), every symbol bound now.
// `resolve` fills `Table` with the functions the caller uses from the opened
// handle and says whether it found them all. Each library is opened at most
// once per process (callers on other threads wait) and stays loaded. Null
// when it cannot be opened or lacks one of the functions.
template <typename Table>
const Table *openSystemLibrary(const QByteArray &soname, bool (*resolve)(void *handle, Table &table))
{
    static QMutex lock;
    static QHash<QByteArray, const Table *> opened;
    QMutexLocker l(&lock);
    if (const auto it = opened.constFind(soname); it != opened.cend())
        return *it;
    const Table *out = nullptr;
    if (void *handle = dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL)) {
        auto *table = new Table;
        if (resolve(handle, *table))
            out = table;
        else
            delete table;
    }
    opened.insert(soname, out);
    return out;
}
