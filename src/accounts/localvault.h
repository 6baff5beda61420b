#pragma once

#include "clock.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

// The encrypted vault: a small map of string keys to string values (saved
// account passwords under the account's id text, the panel's "device-id"),
// kept in one AES-256-GCM sealed file that opens only on the machine that
// wrote it. The key is SHA-256 of the build's vault label followed by the
// machine identifier (or the build's fallback word when the machine names
// none); it is derived for every load and save and never stored.
//
// One object per process, built by the composition root and handed to the
// saved-accounts store, the keychain migration and the panel client. Every
// access goes through one lock; the map is read from the file at most once
// per run and cached, and every change is one locked load-change-save
// (`update`), so a change made on one thread is never lost to another.
//
// Failures are absorbed: a file that does not open reads as an empty vault,
// and it is moved aside as "vault.dat.unreadable-<unix seconds>" before the
// first save would replace it, so no stored value is destroyed. A failed write
// leaves the new values in the cache, and they go out with the next save or
// writePending().
class LocalVault
{
public:
    using Map = QMap<QString, QString>;
    // The machine identifier; empty when the machine names none.
    using MachineIdSource = std::function<QByteArray()>;

    // `filePath` empty: the vault lives in memory for this run only (there is
    // no per-user data folder; the vault never falls back to a shared folder).
    LocalVault(QString filePath, QString label, QString fallbackWord,
               MachineIdSource machineId = &LocalVault::systemMachineId,
               Clock *clock = Clock::system());

    LocalVault(const LocalVault &) = delete;
    LocalVault &operator=(const LocalVault &) = delete;

    // "vault.dat" in the per-user data folder; empty when there is none.
    static QString defaultFilePath();
    // The platform's machine identifier (/etc/machine-id on Linux).
    static QByteArray systemMachineId();

    QString filePath() const { return m_path; }

    // The value under `key`, or nothing.
    std::optional<QString> get(const QString &key) const;

    // Loads the map, lets `change` edit it and saves the result, all under the
    // lock. `change` must not call back into the vault. Returns true when the
    // new map reached the file; false when it is held only for this run (in
    // memory vault, failed write).
    bool update(const std::function<void(Map &)> &change);

    // Writes the map again when its last save did not reach the file (a full
    // disk); true when the file now holds it, or held it already. False for
    // the in-memory vault, which never reaches a file.
    bool writePending();

private:
    Map loadLocked() const;
    bool saveLocked(const Map &map);
    bool moveAsideLocked();
    QByteArray deriveKey() const;

    const QString m_path;
    const QString m_label;
    const QString m_fallbackWord;
    const MachineIdSource m_machineId;
    Clock *const m_clock;

    mutable QMutex m_lock;
    mutable std::optional<Map> m_cache;
    // The file existed when loaded but did not open; it must be moved aside
    // before anything is written over it.
    mutable bool m_unreadable = false;
    // The cache holds values the file lacks: its last save failed.
    bool m_unsaved = false;
};
