#pragma once

#include "loadtoken.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cmath>
#include <optional>

// What the controller asks of the desktop's own media player when it opens an item.
struct PlatformOpen
{
    QUrl url;
    QByteArray userAgent;      // the only header added to every request of the item
    double forwardBufferSecs;  // 4 for a live item, 8 otherwise
    bool isLive = false;
};

// An entry of a media-selection group (the audible or the legible group of the item).
struct MediaOption
{
    QString displayName;
    QString languageTag;       // extended language tag; empty when the option has none
    bool forcedOnly = false;   // contains only forced subtitles
    bool operator==(const MediaOption &) const = default;
};

// One of the item's audio tracks, each of which can be enabled on its own.
struct RawAudioTrack
{
    QString languageCode;      // empty when the track has none
    bool enabled = false;
    bool operator==(const RawAudioTrack &) const = default;
};

// A range of media the player holds, in seconds.
struct TimeRange
{
    double start = 0;
    double duration = 0;
};

// The figures the platform player keeps about the current item's network use
// (the last event of its access log, and its loaded ranges). NaN where unknown.
struct PlatformNetStats
{
    bool hasLogEvent = false;
    double observedBitrate = NAN;      // bits per second
    double indicatedBitrate = NAN;
    double averageVideoBitrate = NAN;
    double bytesTransferred = 0;
    double watchedSecs = 0;
    QList<TimeRange> loadedRanges;
};

// The desktop's own media player (one per controller, for its whole life).
// Commands act at once; events are signals delivered on the main thread, each
// with the token of the load it belongs to.
class PlatformEngine : public QObject
{
    Q_OBJECT
public:
    enum class Status { Unknown, ReadyToPlay, Failed };
    Q_ENUM(Status)
    enum class TimeControl { Paused, Waiting, Playing };
    Q_ENUM(TimeControl)

    using QObject::QObject;
    ~PlatformEngine() override = default;

    // Opens an item and starts playing it; the previous item is dropped and
    // its events stop. Returns the token of the new load.
    virtual LoadToken open(const PlatformOpen &request) = 0;
    // Pauses and drops the current item (no item afterwards).
    virtual void clear() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual TimeControl timeControl() const = 0;
    // exact: zero tolerance before and after; otherwise the player's default.
    virtual void seek(double secs, bool exact) = 0;
    virtual double currentTime() const = 0;
    virtual bool hasItem() const = 0;
    // The current item's length in seconds; NaN when unknown or there is no item.
    virtual double itemDuration() const = 0;
    virtual void setVolume(float volume, bool muted) = 0;
    // The surface's QVideoSink; null or any other object: no pictures.
    virtual void setVideoSink(QObject *sink) = 0;

    // Tracks of the current item, as the engine knows them once the item is ready.
    // A group that is missing (or cannot be loaded) is nothing.
    virtual std::optional<QList<MediaOption>> audibleOptions() const = 0;
    virtual int selectedAudible() const = 0;            // -1: none
    virtual void selectAudible(int index) = 0;
    virtual std::optional<QList<MediaOption>> legibleOptions() const = 0;
    virtual int selectedLegible() const = 0;            // -1: none
    virtual void selectLegible(int index) = 0;          // -1: no subtitles
    virtual QList<RawAudioTrack> audioTracks() const = 0;
    virtual void setAudioTrackEnabled(int index, bool enabled) = 0;
    // Track counts of the media by type; nothing when they cannot be loaded.
    virtual std::optional<int> assetAudioTrackCount() const = 0;
    virtual std::optional<int> assetSubtitleTrackCount() const = 0;
    virtual std::optional<int> assetTextTrackCount() const = 0;

    virtual PlatformNetStats netStats() const = 0;

signals:
    void statusChanged(LoadToken token, PlatformEngine::Status status);
    void timeControlChanged(LoadToken token, PlatformEngine::TimeControl control);
    // The periodic time report, every 0.5 s while an item is loaded.
    void timeReported(LoadToken token, double secs);
    void stalled(LoadToken token);
    void failedToPlayToEnd(LoadToken token);
    void playedToEnd(LoadToken token);
    // The subtitle strings now due (empty: none); the player draws none itself.
    void legibleOutput(LoadToken token, const QStringList &strings);
    // The item's track lists changed after it became ready.
    void tracksChanged(LoadToken token);
};
