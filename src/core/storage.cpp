#include "storage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace Storage {

bool ensureDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir d(path);
    if (!d.exists() && !QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString dataDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString path = base + QStringLiteral("/Lumora");
    ensureDir(path);
    return path;
}

QString dir()
{
    QString path = dataDir();
    if (path.isEmpty()) {
        path = QDir::tempPath() + QStringLiteral("/Lumora");
        ensureDir(path);
    }
    return path;
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool writeAtomic(const QString &path, const QByteArray &data, std::optional<QFileDevice::Permissions> perms)
{
    // Unbuffered: every byte reaches the file inside write(), so a full disk shows
    // up as a short write here instead of being lost inside commit()'s flush.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (perms && !f.setPermissions(*perms)) {
        f.cancelWriting();
        return false;
    }
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = f.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            f.cancelWriting();
            return false;
        }
        done += n;
    }
    if (!f.flush() || f.error() != QFileDevice::NoError || f.size() != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace Storage
