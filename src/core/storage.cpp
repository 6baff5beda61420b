/*
 * Makes the application's folders and reads or replaces whole files. dataDir() and dir() both
 * create their folder through ensureDir(), and writeAtomic() is an AtomicWriter fed a single
 * piece. The writer's methods share m_ok: a successful constructor sets it, the first failure
 * clears it for good, and without it write() and commit() return false.
 */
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
    // Reached for a folder that already existed too, so wider rights it had are narrowed to the
    // owner's.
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
    AtomicWriter w(path, perms);
    return w.write(data) && w.commit();
}

AtomicWriter::AtomicWriter(const QString &path, std::optional<QFileDevice::Permissions> perms) : m_file(path)
{
    // Unbuffered: every byte reaches the file inside write(), so a full disk shows
    // up as a short write here instead of being lost inside commit()'s flush.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    // The rights are set before any content is written. On failure m_ok stays false, so nothing
    // can be written or committed.
    if (perms && !m_file.setPermissions(*perms)) {
        m_file.cancelWriting();
        return;
    }
    m_ok = true;
}

void AtomicWriter::fail()
{
    if (m_ok)
        m_file.cancelWriting();
    m_ok = false;
}

bool AtomicWriter::write(const char *data, qint64 size)
{
    qint64 done = 0;
    // A call may take only part of the piece: 4 of 10 bytes leave done at 4, and the next call
    // offers 6. Zero counts as failure, or the loop could go on forever.
    while (m_ok && done < size) {
        const qint64 n = m_file.write(data + done, size - done);
        if (n <= 0)
            fail();
        else
            done += n;
    }
    m_written += done;
    return m_ok;
}

bool AtomicWriter::commit()
{
    // The size must match the bytes counted by write(); a mismatch cancels the replacement.
    if (m_ok && (!m_file.flush() || m_file.error() != QFileDevice::NoError || m_file.size() != m_written))
        fail();
    if (!m_ok)
        return false;
    m_ok = false; // one commit per writer
    return m_file.commit();
}

} // namespace Storage
