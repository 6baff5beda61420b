/*
 * Keeps one account's favourites and progress in memory and mirrors them to the preferences as
 * JSON, under keys that end in the account key. attach() has to come first, since later writes use
 * the account key it sets. toggleFav() and setProgress() then change the containers, store them
 * and emit a signal, in that order, so a slot finds memory and preferences already updated.
 */
#include "library.h"

#include "prefs.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace {

QSet<QString> readStringSet(const Prefs *prefs, const QString &key)
{
    const auto array = prefs->jsonArray(key);
    if (!array)
        return {};
    QSet<QString> out;
    for (const QJsonValue &v : *array) {
        // One entry that is not a string drops the whole set, so a malformed value reads the same
        // as a missing one.
        if (!v.isString())
            return {};
        out.insert(v.toString());
    }
    return out;
}

QHash<QString, double> readNumberMap(const Prefs *prefs, const QString &key)
{
    const auto o = prefs->jsonObject(key);
    if (!o)
        return {};
    QHash<QString, double> out;
    for (auto it = o->begin(); it != o->end(); ++it) {
        if (!it.value().isDouble())
            return {};
        out.insert(it.key(), it.value().toDouble());
    }
    return out;
}

QJsonObject numberMap(const QHash<QString, double> &map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

Library::Library(Prefs *prefs, QObject *parent) : QObject(parent), m_prefs(prefs) {}

QString Library::key(Section section, qint64 id)
{
    return sectionName(section) + QLatin1Char(':') + QString::number(id);
}

void Library::attach(const QString &accountKey)
{
    m_accountKey = accountKey;
    m_favs = readStringSet(m_prefs, QStringLiteral("lum.favs.") + accountKey);
    m_progress = readNumberMap(m_prefs, QStringLiteral("lum.prog.") + accountKey);
    m_positions = readNumberMap(m_prefs, QStringLiteral("lum.pos.") + accountKey);
    // The signals wait until all three containers are loaded, so no slot sees one account's
    // favourites beside another's progress.
    emit attached();
    emit favsChanged();
    emit progressChanged();
}

void Library::toggleFav(const QString &key)
{
    if (!m_favs.remove(key))
        m_favs.insert(key);
    QJsonArray a;
    for (const QString &k : std::as_const(m_favs))
        a.append(k);
    m_prefs->setJson(QStringLiteral("lum.favs.") + m_accountKey, a);
    emit favsChanged();
}

void Library::setProgress(const QString &key, double position, double duration)
{
    if (!std::isfinite(duration) || !(duration > 0) || !std::isfinite(position))
        return;
    const double ratio = position / duration;
    // Past 95 % the item counts as finished and loses both entries: 96 of 100 gives 0.96 and is
    // removed. This is tested before the 20 threshold, so a short item played to its end is
    // cleared too. A position of 20 or less that is not near the end leaves earlier entries as
    // they were.
    if (ratio > 0.95) {
        m_progress.remove(key);
        m_positions.remove(key);
    } else if (position > 20) {
        m_progress.insert(key, ratio);
        m_positions.insert(key, position);
    }
    writeMaps();
    emit progressChanged();
}

void Library::writeMaps()
{
    m_prefs->setJson(QStringLiteral("lum.prog.") + m_accountKey, numberMap(m_progress));
    m_prefs->setJson(QStringLiteral("lum.pos.") + m_accountKey, numberMap(m_positions));
}

// The order is that of the hash set, so it is unspecified and can change between runs.
QStringList Library::favList() const
{
    return QStringList(m_favs.begin(), m_favs.end());
}

QVariantMap Library::progressMap() const
{
    QVariantMap out;
    for (auto it = m_progress.begin(); it != m_progress.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}
