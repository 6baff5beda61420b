#pragma once

// The catalog work of the client done with QJsonDocument instead, as the
// comparison in bench_catalog: the same tolerant reading of list answers,
// the same strict reading of the catalog file (all four arrays, every
// element readable, "updated" optional) and the same file written.
#include "sectioncatalog.h"

#include <QByteArray>
#include <optional>

namespace QtCatalog {

std::optional<QList<Category>> readCategories(QByteArray body);
std::optional<QList<LiveChannel>> readLive(QByteArray body);
std::optional<QList<VodItem>> readVod(QByteArray body);
std::optional<QList<SeriesItem>> readSeries(QByteArray body);

std::optional<SectionCatalog> fromFile(QByteArray bytes);
QByteArray toFile(const SectionCatalog &catalog);

} // namespace QtCatalog
