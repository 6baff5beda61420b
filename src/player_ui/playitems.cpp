/*
 * Builds the player's items from catalogue entries; the client supplies the address, and without
 * one there is no item.
 */
#include "playitems.h"

#include "xtreamclient.h"

namespace PlayItems {

std::optional<PlayItem> live(const XtreamClient &client, const LiveChannel &channel,
                             QList<LiveChannel> channels, const QString &channelWord)
{
    const std::optional<QUrl> url = client.liveURL(channel.id);
    if (!url)
        return std::nullopt;
    PlayItem item;
    item.url = *url;
    item.altURL = client.liveTSURL(channel.id);
    item.title = channel.name;
    // The prefix keeps equal ids apart: channel 12 is live:12, film 12 is movies:12. Favourites
    // are looked up by this key.
    item.key = QStringLiteral("live:") + QString::number(channel.id);
    item.isLive = true;
    item.startAt = 0;
    if (channel.num >= 1)
        item.subtitle = channelWord + QLatin1Char(' ') + QString::number(channel.num);
    item.channels = std::move(channels);
    // The view model finds the current channel in `channels` by this id, so both must come from
    // the same list.
    item.streamId = channel.id;
    return item;
}

std::optional<PlayItem> movie(const XtreamClient &client, const VodItem &movie)
{
    const std::optional<QUrl> url = client.movieURL(movie.id, movie.ext);
    if (!url)
        return std::nullopt;
    PlayItem item;
    item.url = *url;
    item.title = movie.name;
    item.key = QStringLiteral("movies:") + QString::number(movie.id);
    item.isLive = false;
    return item;
}

} // namespace PlayItems
