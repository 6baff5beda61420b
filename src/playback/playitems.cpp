/*
 * Turns catalogue records into PlayItem values. The overloads that take an optional session only
 * check it, make a client through client() and hand over to the overload that takes a client.
 * There the stream address comes first, and without one the build ends before an item exists. An
 * episode item also carries a closure that calls episode() again for its follower, so a series is
 * walked one item at a time instead of being built whole.
 */
#include "playitems.h"

#include "library.h"

namespace PlayItems {

XtreamClient client(const Session &session)
{
    return XtreamClient{session.server, session.creds, nullptr};
}

QString joinFacts(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept << p;
    // A separator stands only between kept parts: "Film", "" and "Drama" give "Film · Drama", and
    // all parts empty give an empty text.
    return kept.join(QStringLiteral(" · "));
}

QString movieSubtitle(const QString &movieLabel, const QString &year, const QString &genre)
{
    return joinFacts({movieLabel, year, genre});
}

std::optional<PlayItem> movie(const std::optional<Session> &session, const VodItem &movie, const QString &subtitle,
                              double startAt)
{
    if (!session)
        return std::nullopt;
    // The parameter `movie` hides the functions of that name here, so the call has to be
    // qualified.
    return PlayItems::movie(client(*session), movie, subtitle, startAt);
}

std::optional<PlayItem> movie(const XtreamClient &client, const VodItem &movie, const QString &subtitle,
                              double startAt)
{
    const auto url = client.movieURL(movie.id, movie.ext.toString());
    if (!url)
        return std::nullopt;
    PlayItem item;
    item.url = *url;
    item.title = movie.name.toString();
    item.key = Library::key(Section::Movies, movie.id);
    item.isLive = false;
    item.startAt = startAt;
    item.subtitle = subtitle;
    return item;
}

std::optional<Episode> followingEpisode(const Episode &e, const SeriesDetail &all)
{
    // Lives outside both loops, so a match on a season's last episode carries over to the next
    // season. With seasons [A, B] and [B, C] and `e` = B, the second B only matches again and C is
    // returned.
    bool found = false;
    for (qint64 season : all.seasons) {
        const auto it = all.episodes.constFind(season);
        // A season without an entry in the map is passed over and does not end the search.
        if (it == all.episodes.cend())
            continue;
        for (const Episode &x : *it) {
            if (x == e)
                found = true;
            else if (found)
                return x;
        }
    }
    return std::nullopt;
}

std::optional<PlayItem> episode(const XtreamClient &client, const QString &seriesName, const Episode &e,
                                const SeriesDetail &all, double startAt, const QString &episodeLabel)
{
    const auto url = client.episodeURL(e.id, e.ext);
    if (!url)
        return std::nullopt;
    PlayItem item;
    item.url = *url;
    // An untitled episode 5 with the label "Episode" becomes "Episode 5".
    item.title = e.title.isEmpty() ? episodeLabel + QLatin1Char(' ') + QString::number(e.number) : e.title;
    item.key = Library::key(Section::Series, e.id);
    item.isLive = false;
    item.startAt = startAt;
    item.subtitle = seriesName + QStringLiteral(" · T") + QString::number(e.season) + QStringLiteral(" · E")
                    + QString::number(e.number);
    if (const auto following = followingEpisode(e, all)) {
        // Copies only: the chain outlives the page that started it, and every
        // episode it reaches starts from the beginning.
        XtreamClient c = client;
        // Copying the client copies this pointer too, so it is cleared before the closure keeps
        // the copy.
        c.session = nullptr;
        // The captured `e` is the following episode, not this function's own `e`; that is what
        // moves each call one step on. After the last episode `next` stays empty and hasNext() is
        // false.
        item.next = [c, seriesName, e = *following, all, episodeLabel]() {
            return episode(c, seriesName, e, all, 0, episodeLabel);
        };
    }
    return item;
}

std::optional<PlayItem> episode(const std::optional<Session> &session, const QString &seriesName, const Episode &e,
                                const SeriesDetail &all, double startAt, const QString &episodeLabel)
{
    if (!session)
        return std::nullopt;
    return episode(client(*session), seriesName, e, all, startAt, episodeLabel);
}

std::optional<PlayItem> live(const XtreamClient &client, const LiveChannel &channel,
                             const QList<LiveChannel> &channels, const QString &channelLabel)
{
    const auto url = client.liveURL(channel.id);
    if (!url)
        return std::nullopt;
    PlayItem item;
    item.url = *url;
    // Not checked here: only the primary address decides whether there is an item.
    item.altURL = client.liveTSURL(channel.id);
    item.title = channel.name.toString();
    item.key = Library::key(Section::Live, channel.id);
    item.isLive = true;
    item.startAt = 0;
    // Number 7 with the label "Channel" gives "Channel 7"; 0 or less leaves the line empty, label
    // included.
    item.subtitle = channel.num >= 1 ? channelLabel + QLatin1Char(' ') + QString::number(channel.num) : QString();
    item.channels = channels;
    item.streamId = channel.id;
    return item;
}

std::optional<PlayItem> live(const std::optional<Session> &session, const LiveChannel &channel,
                             const QList<LiveChannel> &channels, const QString &channelLabel)
{
    if (!session)
        return std::nullopt;
    return live(client(*session), channel, channels, channelLabel);
}

} // namespace PlayItems
