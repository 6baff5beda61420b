/*
 * Holds a map of secrets that lives on disk as one sealed JSON file and in memory as a cache. The
 * first access opens and decodes the file; later reads use the cache, and each update changes a
 * copy and writes the whole map again. Both paths take m_lock, and the methods ending in Locked
 * expect it to be held. Failed writes leave m_unsaved set for writePending to retry, and a file
 * that did not open is renamed before a new one takes its place.
 */
#include "localvault.h"

#include "crypto.h"
#include "storage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// All or nothing: {"a":"x","b":1} is refused whole because b is not a string. The file then counts
// as unreadable and is kept, where skipping b would lose it at the next save.
std::optional<LocalVault::Map> decodeMap(const QByteArray &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    LocalVault::Map map;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

QByteArray encodeMap(const LocalVault::Map &map)
{
    QJsonObject obj;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        obj.insert(it.key(), it.value());
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

} // namespace

// Reads nothing yet; the file is opened at the first access. A null machine id source or clock is
// replaced by the system's.
LocalVault::LocalVault(QString filePath, QString label, QString fallbackWord, MachineIdSource machineId,
                       Clock *clock)
    : m_path(std::move(filePath))
    , m_label(std::move(label))
    , m_fallbackWord(std::move(fallbackWord))
    , m_machineId(machineId ? std::move(machineId) : MachineIdSource(&LocalVault::systemMachineId))
    , m_clock(clock ? clock : Clock::system())
{
}

// An empty path makes a vault that works in memory only: get sees what was stored in this run,
// while update returns false.
QString LocalVault::defaultFilePath()
{
    const QString dir = Storage::dataDir();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/vault.dat");
}

QByteArray LocalVault::systemMachineId()
{
    return QSysInfo::machineUniqueId();
}

// Hashes the label followed by the machine id, or by the fallback word when the id is empty. It
// runs for each load from disk and each save, so the source must keep giving the same id; a file
// sealed under another one does not open.
QByteArray LocalVault::deriveKey() const
{
    const QByteArray id = m_machineId();
    const QString material = m_label + (id.isEmpty() ? m_fallbackWord : QString::fromUtf8(id));
    return Crypto::sha256(material.toUtf8());
}

std::optional<QString> LocalVault::get(const QString &key) const
{
    QMutexLocker l(&m_lock);
    const Map map = loadLocked();
    const auto it = map.constFind(key);
    if (it == map.cend())
        return std::nullopt;
    return *it;
}

// The change runs on a copy with the lock held, so it must not call back into the vault. The
// result says whether the file was written; get returns the new values either way.
bool LocalVault::update(const std::function<void(Map &)> &change)
{
    QMutexLocker l(&m_lock);
    Map map = loadLocked();
    change(map);
    return saveLocked(map);
}

LocalVault::Map LocalVault::loadLocked() const
{
    if (m_cache)
        return *m_cache;
    Map result;
    if (!m_path.isEmpty()) {
        const auto bytes = Storage::readFile(m_path);
        std::optional<Map> opened;
        if (bytes) {
            if (const auto plain = Crypto::open(deriveKey(), *bytes))
                opened = decodeMap(*plain);
        }
        // A missing file is just an empty vault, but one that exists and cannot be read, opened or
        // decoded is marked so that saveLocked moves it aside.
        if (opened)
            result = *opened;
        else
            m_unreadable = QFileInfo::exists(m_path);
    }
    // Cached even after a failure, so the file is tried once per run.
    m_cache = result;
    return result;
}

bool LocalVault::moveAsideLocked()
{
    if (!QFileInfo::exists(m_path))
        return true;
    const QString base = m_path + QStringLiteral(".unreadable-") + QString::number(m_clock->nowSecs());
    // A taken name gets a number: vault.dat.unreadable-1800000000, then the same with -1, up to
    // -999. QFile::rename does not overwrite, so if all are taken it fails and the save stops.
    QString target = base;
    for (int n = 1; QFileInfo::exists(target) && n < 1000; ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    return QFile::rename(m_path, target);
}

bool LocalVault::writePending()
{
    QMutexLocker l(&m_lock);
    if (m_path.isEmpty())
        return false;
    // Nothing is waiting, which counts as success.
    if (!m_unsaved)
        return true;
    return saveLocked(loadLocked());
}

bool LocalVault::saveLocked(const Map &map)
{
    // The rest of the run sees the new values even when nothing reaches the file.
    m_cache = map;
    if (m_path.isEmpty())
        return false;
    // Set before the first step that can fail and cleared only after the write, so every early
    // return leaves the map marked for another try.
    m_unsaved = true;
    const auto box = Crypto::seal(deriveKey(), encodeMap(map));
    if (!box)
        return false;
    Storage::ensureDir(QFileInfo(m_path).absolutePath());
    if (m_unreadable) {
        // Keep the old file: it may open again with the right machine identifier
        // or build, and it is the only copy of what it holds.
        if (!moveAsideLocked())
            return false;
        // Cleared only once the move worked; until then each save tries it again and never writes
        // over the old file.
        m_unreadable = false;
    }
    if (!Storage::writeAtomic(m_path, *box, OwnerOnly))
        return false;
    m_unsaved = false;
    return true;
}
