#pragma once

#include "contentrecords.h"
#include "playitem.h"
#include "session.h"
#include "xtreamclient.h"

#include <optional>

// The builders of what the screens hand to the player: a movie, an episode
// with the chain to the episodes after it, and a live channel of a list (the
// browser's pages and the player's zapping both build through them).
// Every builder gives no item without a session or when the server's client
// makes no stream address, and every item built has a fresh id. Texts come in
// already translated, so the items need nothing of the interface.
namespace PlayItems {

// The stream-address client of a session (it sends no requests).
XtreamClient client(const Session &session);

// Facts joined by " · ", empty ones left out.
QString joinFacts(const QStringList &parts);

// A movie from its detail page. `subtitle`: see movieSubtitle.
std::optional<PlayItem> movie(const std::optional<Session> &session, const VodItem &movie, const QString &subtitle,
                              double startAt);
std::optional<PlayItem> movie(const XtreamClient &client, const VodItem &movie, const QString &subtitle = {},
                              double startAt = 0);
// The small line of a movie: the movie label, its year and its genre.
QString movieSubtitle(const QString &movieLabel, const QString &year, const QString &genre);

// The episode after `e` in `all`: through the seasons in order, each
// season's episodes in their order, the first one after `e` that is not `e`
// again (servers list some episodes twice); none after the last one, or when
// `e` is not in the list.
std::optional<Episode> followingEpisode(const Episode &e, const SeriesDetail &all);

// An episode of the series `seriesName`, starting at `startAt`. Its `next`
// builds the following episode (from 0, with the same client and texts) each
// time it is called, from copies only; none after the last episode.
// `episodeLabel` titles an episode without a title ("Episode" + number).
std::optional<PlayItem> episode(const XtreamClient &client, const QString &seriesName, const Episode &e,
                                const SeriesDetail &all, double startAt, const QString &episodeLabel);
std::optional<PlayItem> episode(const std::optional<Session> &session, const QString &seriesName, const Episode &e,
                                const SeriesDetail &all, double startAt, const QString &episodeLabel);

// A live channel chosen from `channels`, with the transport-stream address
// as its alternate. `channelLabel` and the number (when 1 or more) make the subtitle.
std::optional<PlayItem> live(const XtreamClient &client, const LiveChannel &channel,
                             const QList<LiveChannel> &channels, const QString &channelLabel);
std::optional<PlayItem> live(const std::optional<Session> &session, const LiveChannel &channel,
                             const QList<LiveChannel> &channels, const QString &channelLabel);

} // namespace PlayItems
