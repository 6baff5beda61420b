#pragma once

#include "contentrecords.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

// What a player plays: a live channel, a movie or an episode. Built by the
// screens that open an item; the player controller rewrites `startAt`.
// Two items are equal when their ids are: every item built gets a fresh id.
struct PlayItem
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(bool isLive MEMBER isLive)
    Q_PROPERTY(double startAt MEMBER startAt)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(qint64 streamId MEMBER streamId)
    Q_PROPERTY(bool hasNext READ hasNext)
    Q_PROPERTY(int channelCount READ channelCount)
public:
    QUuid id = QUuid::createUuid();
    QUrl url;                       // the primary address
    std::optional<QUrl> altURL;     // live channels: the transport-stream address
    QString title;
    QString key;                    // library key: "live:", "movies:" or "series:" and the id
    bool isLive = false;
    double startAt = 0;             // resume position in seconds; used when above 5
    QString subtitle;               // the small line above the title; episodes: "Show · T2 · E5"
    QList<LiveChannel> channels;    // the zapping list
    qint64 streamId = 0;            // the playing channel
    // The following episode, if any; the item it yields is played at once.
    std::function<std::optional<PlayItem>()> next;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    bool hasNext() const { return bool(next); }
    int channelCount() const { return int(channels.size()); }
    bool isEpisode() const { return key.startsWith(QLatin1String("series:")); }

    bool operator==(const PlayItem &o) const { return id == o.id; }
    bool operator!=(const PlayItem &o) const { return id != o.id; }
};
Q_DECLARE_METATYPE(PlayItem)
