#include "runtimedir.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A directory itself (not a link to one), owned by this user; its mode is
// narrowed to 0700 when it was left wider.
bool usablePrivateDir(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 07777) != S_IRWXU && ::chmod(path.constData(), S_IRWXU) != 0)
        return false;
    return true;
}
} // namespace

QString provideRuntimeDir(const QString &base)
{
    const QByteArray current = qgetenv("XDG_RUNTIME_DIR");
    if (!current.isEmpty())
        return QFile::decodeName(current);
    if (base.isEmpty())
        return {};

    const QByteArray root = QFile::encodeName(base);
    QByteArray path = root + "/lumora-runtime-" + QByteArray::number(::geteuid());
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    if (!usablePrivateDir(path)) {
        QByteArray unique = path + "-XXXXXX";
        if (!::mkdtemp(unique.data()))
            return {};
        path = unique;
    }
    qputenv("XDG_RUNTIME_DIR", path);
    return QFile::decodeName(path);
}
