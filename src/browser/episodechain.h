#pragma once

#include "contentrecords.h"
#include "playitem.h"
#include "xtreamclient.h"

#include <memory>
#include <optional>

// A series in playing order: every season of `seasons` in order, each with its
// episodes in their stored order (a season without episodes adds none).
QList<Episode> flattenSeries(const SeriesDetail &all);

// The play item of the episode at `pos` of the flattened series, from `at`
// seconds. Its `next` plays the first later entry that is not the same
// episode (servers list some episodes twice; moving to an equal entry would
// repeat it for ever), from 0, with the same client and texts; none after the
// last one. The chain holds only copies and the shared list, so it outlives
// the page, and a `next` call costs no scan of the series.
std::optional<PlayItem> episodeChainItem(const XtreamClient &client, const QString &seriesName,
                                         std::shared_ptr<const QList<Episode>> flat, qsizetype pos, double at,
                                         const QString &episodeLabel);
