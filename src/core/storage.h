#pragma once

#include <QByteArray>
#include <QFileDevice>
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

} // namespace Storage
