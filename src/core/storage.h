#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>
#include <optional>

// The application's data folder and whole-file reads and atomic writes.
namespace Storage {

// The per-user data folder "Lumora", created with mode 0700; empty when the
// platform names no per-user data folder. The vault lives only here.
QString dataDir();

// The data folder, or "Lumora" in the temporary folder when there is no
// per-user one. Created on every call; a failure to create it is ignored.
QString dir();

// Creates `path` (and missing parents); the last folder gets mode 0700.
bool ensureDir(const QString &path);

std::optional<QByteArray> readFile(const QString &path);

// Writes through a temporary file in the same folder and renames it over `path`.
// `perms` applies to the new file when given. Returns false when nothing was replaced.
bool writeAtomic(const QString &path, const QByteArray &data,
                 std::optional<QFileDevice::Permissions> perms = std::nullopt);

// The same write with its content handed over in pieces, for a file too large
// to be made whole in memory first. Nothing replaces `path` before commit();
// once a piece fails to reach the file every later call fails, and a writer
// gone without a successful commit() leaves the old file as it was.
class AtomicWriter
{
public:
    explicit AtomicWriter(const QString &path, std::optional<QFileDevice::Permissions> perms = std::nullopt);
    AtomicWriter(const AtomicWriter &) = delete;
    AtomicWriter &operator=(const AtomicWriter &) = delete;

    // False when the piece, or any before it, did not reach the file.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &piece) { return write(piece.constData(), piece.size()); }
    // Replaces `path` with what was written; false when nothing was replaced.
    bool commit();

private:
    void fail();

    QSaveFile m_file;
    qint64 m_written = 0;
    bool m_ok = false;
};

} // namespace Storage
