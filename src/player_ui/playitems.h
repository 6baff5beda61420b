#pragma once

#include "contentrecords.h"
#include "playitem.h"

#include <optional>

struct XtreamClient;

// The PlayItems the player builds from catalog records.
namespace PlayItems {
// A live channel with its zapping list; `channelWord` is the "Channel" text
// of the subtitle line ("Channel 7"; empty for channels without a number).
// Nothing when the client has no address for it.
std::optional<PlayItem> live(const XtreamClient &client, const LiveChannel &channel,
                             QList<LiveChannel> channels, const QString &channelWord);
// A movie from the start.
std::optional<PlayItem> movie(const XtreamClient &client, const VodItem &movie);
} // namespace PlayItems
