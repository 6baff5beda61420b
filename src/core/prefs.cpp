/*
 * Keeps settings as text in one INI file through a single QSettings that a mutex guards. The typed
 * getters fetch the text with string() and parse it after the lock is released; text that does not
 * parse counts as absent. The setters turn their value into text and hand it to put(), which
 * stores it in memory, queues one sync() on this object's thread and emits changed. sync() writes
 * and reports the outcome; after a failed write, syncLocked() carries the values over to a fresh
 * QSettings.
 */
#include "prefs.h"

#include "storage.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>
#include <cmath>

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

Prefs::Prefs(const QString &path, QObject *parent)
    : QObject(parent)
{
    QString file = path;
    if (file.isEmpty()) {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Lumora");
        Storage::ensureDir(folder);
        file = folder + QStringLiteral("/prefs.ini");
    }
    // The file holds user names, servers and notices: only its owner reads it.
    // Every later write keeps the mode of the file it replaces.
    QFile f(file);
    // NewOnly makes the open fail if the file appeared since the check, so existing settings are
    // not truncated. The file has to exist before its mode can be narrowed.
    if (!f.exists() && f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        f.close();
    QFile::setPermissions(file, OwnerOnly);
    m_path = file;
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// A sync still queued is dropped with the object; the destructor of QSettings then tries to write
// what is pending, without a saveResult.
Prefs::~Prefs() = default;

bool Prefs::contains(const QString &key) const
{
    QMutexLocker l(&m_lock);
    return m_settings->contains(key);
}

std::optional<QString> Prefs::string(const QString &key) const
{
    QMutexLocker l(&m_lock);
    const QVariant v = m_settings->value(key);
    // An absent key gives an invalid QVariant; a key stored with an empty text still gives a
    // value, not nullopt.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

QString Prefs::string(const QString &key, const QString &fallback) const
{
    return string(key).value_or(fallback);
}

std::optional<qint64> Prefs::integer(const QString &key) const
{
    const auto s = string(key);
    if (!s)
        return std::nullopt;
    bool ok = false;
    // The whole text must be a decimal number in the 64-bit range: " 42 " gives 42, while "4.5"
    // and "12abc" give nothing, so the overload with a fallback returns that.
    const qint64 v = s->trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

qint64 Prefs::integer(const QString &key, qint64 fallback) const
{
    return integer(key).value_or(fallback);
}

std::optional<double> Prefs::real(const QString &key) const
{
    const auto s = string(key);
    if (!s)
        return std::nullopt;
    bool ok = false;
    const double v = s->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double Prefs::real(const QString &key, double fallback) const
{
    return real(key).value_or(fallback);
}

bool Prefs::boolean(const QString &key, bool fallback) const
{
    const auto s = string(key);
    if (!s)
        return fallback;
    // Matched exactly, without trimming or ignoring case: "True" or " 1" gives the fallback.
    if (*s == QLatin1String("true") || *s == QLatin1String("1"))
        return true;
    if (*s == QLatin1String("false") || *s == QLatin1String("0"))
        return false;
    return fallback;
}

std::optional<QJsonArray> Prefs::jsonArray(const QString &key) const
{
    const auto s = string(key);
    if (!s)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(s->toUtf8());
    // Text that fails to parse leaves a null document, so broken JSON and a stored object both end
    // here.
    if (!doc.isArray())
        return std::nullopt;
    return doc.array();
}

std::optional<QJsonObject> Prefs::jsonObject(const QString &key) const
{
    const auto s = string(key);
    if (!s)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(s->toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

void Prefs::setJson(const QString &key, const QJsonArray &value)
{
    put(key, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

void Prefs::setJson(const QString &key, const QJsonObject &value)
{
    put(key, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

// The lock ends before changed is emitted: a slot called directly may read the new value through
// string(), which takes the same non-recursive mutex and would deadlock. The signal also comes
// when the text is the same as before, and ahead of the write to disk.
void Prefs::put(const QString &key, const QString &text)
{
    {
        QMutexLocker l(&m_lock);
        m_settings->setValue(key, text);
    }
    scheduleSync();
    emit changed(key);
}

void Prefs::setString(const QString &key, const QString &value) { put(key, value); }
void Prefs::setInteger(const QString &key, qint64 value) { put(key, QString::number(value)); }
void Prefs::setReal(const QString &key, double value)
{
    // real() would refuse such a value on reading, so the former one stays and no change is
    // announced.
    if (!std::isfinite(value))
        return;
    // 17 significant digits bring every double back exactly; 0.1 is stored as 0.10000000000000001.
    put(key, QString::number(value, 'g', 17));
}
void Prefs::setBool(const QString &key, bool value) { put(key, value ? QStringLiteral("true") : QStringLiteral("false")); }

void Prefs::remove(const QString &key)
{
    {
        QMutexLocker l(&m_lock);
        m_settings->remove(key);
    }
    scheduleSync();
    emit changed(key);
}

QStringList Prefs::keys(const QString &prefix) const
{
    QMutexLocker l(&m_lock);
    QStringList out;
    const QStringList all = m_settings->allKeys();
    // An empty prefix matches every key. Keys carry their group, as in "group/name", so a prefix
    // can select a whole group.
    for (const QString &k : all)
        if (k.startsWith(prefix))
            out << k;
    return out;
}

void Prefs::scheduleSync()
{
    // exchange() returns the former flag, so only the first change since the last sync queues a
    // call: ten changes in one turn of the event loop cost one write.
    if (m_syncPending.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
}

bool Prefs::sync()
{
    bool saved;
    {
        QMutexLocker l(&m_lock);
        // Cleared under the lock that also covers the write. A change stored before it is part of
        // this write; one stored after it finds the flag false and queues another.
        m_syncPending = false;
        saved = syncLocked();
    }
    emit saveResult(saved);
    return saved;
}

// The caller must hold m_lock, since m_settings may be replaced here.
bool Prefs::syncLocked()
{
    if (!m_failed) {
        m_settings->sync();
        if (m_settings->status() == QSettings::NoError)
            return true;
    }
    // QSettings keeps its first error, whatever it was (a file it could not
    // read cleanly, a write that failed) and reports it after every later
    // write: its status says nothing of this write. Write through a new
    // object holding the same values, judge the write by that object's own
    // status, and keep it once a write succeeds.
    auto fresh = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    const QStringList current = m_settings->allKeys();
    const QSet<QString> keep(current.cbegin(), current.cend());
    // The fresh object has loaded the file, which may still hold keys removed in memory since.
    // With a and b in the file and only a in memory, b must go or it would come back.
    for (const QString &k : fresh->allKeys())
        if (!keep.contains(k))
            fresh->remove(k);
    for (const QString &k : current)
        fresh->setValue(k, m_settings->value(k));
    fresh->sync();
    if (fresh->status() != QSettings::NoError) {
        // The old object is kept, as it alone holds the unwritten changes; the next call goes
        // straight to a fresh one.
        m_failed = true;
        return false;
    }
    m_settings = std::move(fresh);
    m_failed = false;
    return true;
}
