#pragma once

#include "contentrecords.h"
#include "section.h"

#include <QDateTime>
#include <optional>

class Prefs;

// One section's catalog: its categories and its channels, movies or series.
struct SectionCatalog
{
    QList<Category> categories;
    QList<LiveChannel> live;
    QList<VodItem> movies;
    QList<SeriesItem> series;
    std::optional<QDateTime> updated;

    qsizetype itemCount() const { return live.size() + movies.size() + series.size(); }
    bool operator==(const SectionCatalog &) const = default;

    // The catalog file: {"categories":[…],"live":[…],"movies":[…],"series":[…],
    // "updated":<seconds since 2001-01-01 UTC>}. Reading needs all four arrays
    // and every element readable; "updated" may be missing or null.
    QByteArray toFile() const;
    static std::optional<SectionCatalog> fromFile(QByteArray bytes);
    // Writes the same bytes to `path` atomically, made as they are written
    // through a buffer that stays small: the whole text of a large catalog
    // (90 MB at 400,000 movies) is never in memory at once. False when the
    // file was not replaced.
    bool save(const QString &path) const;
};

// Where catalogs are cached: one file per account key and section. (Removing a
// saved account deletes its files in the account store, which sits below this library.)
namespace ContentCache {
QString path(const QString &dataDir, const QString &accountKey, Section section);
} // namespace ContentCache

// How often cached catalogs are refreshed when a session starts.
namespace AutoUpdate {
enum class Mode { Day, Week, Manual };
Mode mode(const Prefs &prefs);
void setMode(Prefs &prefs, Mode mode);
QString name(Mode mode);
std::optional<qint64> periodSecs(Mode mode);
} // namespace AutoUpdate
