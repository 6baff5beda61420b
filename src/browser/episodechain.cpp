/*
 * Lays a series out as one list and builds play items that lead from one episode to the next. An
 * item's next calls episodeChainItem() again for a later position, so items are built one at a
 * time, on demand.
 */
#include "episodechain.h"

#include "playitems.h"

QList<Episode> flattenSeries(const SeriesDetail &all)
{
    QList<Episode> flat;
    for (qint64 season : all.seasons) {
        const auto it = all.episodes.constFind(season);
        if (it != all.episodes.cend())
            flat += *it;
    }
    return flat;
}

std::optional<PlayItem> episodeChainItem(const XtreamClient &client, const QString &seriesName,
                                         std::shared_ptr<const QList<Episode>> flat, qsizetype pos, double at,
                                         const QString &episodeLabel)
{
    if (!flat || pos < 0 || pos >= flat->size())
        return std::nullopt;
    const Episode &e = flat->at(pos);
    // The single item (address, titles, key) from the shared builder, given
    // no series to chain through: the chain is this function's.
    std::optional<PlayItem> item = PlayItems::episode(client, seriesName, e, SeriesDetail{}, at, episodeLabel);
    if (!item)
        return std::nullopt;
    qsizetype next = pos + 1;
    // Skips equal entries that follow directly: in A, A, B the item at 0 leads to 2.
    while (next < flat->size() && flat->at(next) == e)
        ++next;
    if (next < flat->size()) {
        // Captured by value; copying the shared pointer keeps the list alive without copying the
        // episodes.
        item->next = [client, seriesName, flat, next, episodeLabel]() {
            return episodeChainItem(client, seriesName, flat, next, 0, episodeLabel);
        };
    } else {
        item->next = nullptr;
    }
    return item;
}
