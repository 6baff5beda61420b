#pragma once

#include "loadtoken.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// The per-media options of a libVLC load.
struct VlcMediaOptions
{
    int networkCachingMs = 3000;        // 1500 for a live item
    QByteArray userAgent;               // http-user-agent
    bool httpReconnect = true;
    std::optional<double> startTime;    // seconds, given as "%.2f"
    std::optional<int> audioTrack;      // an audio list position
    bool operator==(const VlcMediaOptions &) const = default;
};

// What a libVLC player's video callbacks ask libVLC for: I420 for 4:2:0
// sources and RV32 (BGRX) for the rest, or one of them always.
enum class VlcChroma { Auto, RV32, I420 };

struct VlcTrack
{
    int id = -1;
    QString name;
    bool operator==(const VlcTrack &) const = default;
};

// One libVLC media player, created from a list of player options (which take
// effect only at creation: a different subtitle look needs a new player).
// Commands act at once; events are signals delivered on the main thread, each
// with the token of the load it belongs to. A handler reads the player's state
// and time when it runs.
class VlcEngine : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Opening, Buffering, Playing, Paused, Stopped, Ended, Error };
    Q_ENUM(State)

    using QObject::QObject;
    ~VlcEngine() override = default;

    // Gives the player a new media and starts it; returns the token of the load.
    virtual LoadToken open(const QUrl &url, const VlcMediaOptions &options) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Error for the rest of a load once it has failed.
    virtual State state() const = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 timeMs() const = 0;
    // The media's length; 0 or less when unknown.
    virtual qint64 lengthMs() const = 0;
    // At the end of the media too: it plays again from `ms`.
    virtual void setTimeMs(qint64 ms) = 0;
    // A number that grows while the player plays anything: it stands still
    // when the player does, whatever state it reports.
    virtual quint64 progressMark() const { return quint64(qMax<qint64>(0, timeMs())); }
    // True once this libVLC cannot be trusted to keep a stream on http and
    // https: every load fails at once, for the rest of the process.
    virtual bool refusedForSession() const { return false; }

    virtual bool hasAudioOutput() const = 0;
    virtual void setVolume(int percent) = 0;            // 0 to 100

    virtual QList<VlcTrack> audioTracks() const = 0;
    virtual int audioTrack() const = 0;
    virtual void setAudioTrack(int id) = 0;
    virtual QList<VlcTrack> subtitleTracks() const = 0;
    virtual int subtitleTrack() const = 0;
    virtual void setSubtitleTrack(int id) = 0;           // -1: none

    // width:height texts, nothing to clear.
    virtual void setAspectRatio(const std::optional<QString> &ratio) = 0;
    virtual void setCropGeometry(const std::optional<QString> &geometry) = 0;
    // The subtitle renderer's relative font size and colour on the running
    // player; false when this build cannot change them without a new player.
    virtual bool setTextStyle(int relFontSize, int rgb) = 0;
    // The surface's QVideoSink; null or any other object: no pictures.
    virtual void setVideoSink(QObject *sink) = 0;

signals:
    void stateChanged(LoadToken token);
    void timeChanged(LoadToken token);
    // An elementary stream (a track) was added.
    void trackAdded(LoadToken token);
};
