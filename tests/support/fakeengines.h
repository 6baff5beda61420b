/*
 * Lets tests run playback code against engines whose every answer is a public field. The factory
 * hands an engine to the code under test and keeps a plain pointer to it; the test fills in
 * tracks, durations or counts, lets the code issue its commands, then reads the log and fields.
 * Events go the other way, from the send methods through the engine's signals, tagged with the
 * token of a load. Passing an older token imitates a report that arrives late, after another
 * open().
 */
#pragma once

#include "platformengine.h"
#include "playbackservices.h"
#include "vlcengine.h"

#include <QStringList>
#include <cmath>

// The desktop player as the tests drive it: commands are recorded (in `log`
// and in the fields), and any event can be sent with any token.
class FakePlatformEngine : public PlatformEngine
{
    Q_OBJECT
public:
    using PlatformEngine::PlatformEngine;

    LoadToken open(const PlatformOpen &request) override;
    void clear() override;
    void play() override;
    void pause() override;
    TimeControl timeControl() const override { return control; }
    void seek(double secs, bool exact) override;
    double currentTime() const override { return time; }
    // True as soon as open() returns, before any ready status is sent, and false again after
    // clear().
    bool hasItem() const override { return item; }
    // NaN without an item, whatever the duration field holds. NaN never equals itself, so callers
    // have to test for it with isnan.
    double itemDuration() const override { return item ? duration : NAN; }
    void setVolume(float v, bool m) override;
    void setVideoSink(QObject *sink) override { videoSink = sink; }

    // Returned as the test set it: no value at all is a different answer from an empty list, and a
    // fresh engine gives no value.
    std::optional<QList<MediaOption>> audibleOptions() const override { return audible; }
    int selectedAudible() const override { return audibleSelected; }
    void selectAudible(int index) override;
    std::optional<QList<MediaOption>> legibleOptions() const override { return legible; }
    int selectedLegible() const override { return legibleSelected; }
    void selectLegible(int index) override;
    QList<RawAudioTrack> audioTracks() const override { return rawTracks; }
    void setAudioTrackEnabled(int index, bool enabled) override;
    std::optional<int> assetAudioTrackCount() const override { return assetAudio; }
    std::optional<int> assetSubtitleTrackCount() const override { return assetSubtitles; }
    std::optional<int> assetTextTrackCount() const override { return assetText; }
    PlatformNetStats netStats() const override { return stats; }

    // Events of the latest load (or of `token` when given).
    void sendStatus(Status s, LoadToken token = 0) { emit statusChanged(token ? token : lastToken, s); }
    // Only the signal goes out: the item and the time control keep what the last command set.
    void sendReady() { sendStatus(Status::ReadyToPlay); }
    void sendFailed() { sendStatus(Status::Failed); }
    void sendTime(double secs, LoadToken token = 0);
    // Takes no token, so it can only speak for the latest load; the same goes for
    // sendFailedToEnd() and sendLegible().
    void sendStall() { emit stalled(lastToken); }
    void sendFailedToEnd() { emit failedToPlayToEnd(lastToken); }
    void sendEnd(LoadToken token = 0) { emit playedToEnd(token ? token : lastToken); }
    void sendLegible(const QStringList &strings) { emit legibleOutput(lastToken, strings); }

    QStringList log;
    QList<PlatformOpen> opens;
    LoadToken lastToken = 0;
    bool item = false;
    TimeControl control = TimeControl::Paused;
    double time = 0;
    double duration = NAN;
    // Starts at -1, below any real volume, so a test can tell whether setVolume() has run.
    float volume = -1;
    bool muted = false;
    QList<double> seeks;
    // Not owned; the fake only remembers the pointer and never uses it.
    QObject *videoSink = nullptr;
    std::optional<QList<MediaOption>> audible;
    int audibleSelected = -1;
    std::optional<QList<MediaOption>> legible;
    int legibleSelected = -1;
    QList<RawAudioTrack> rawTracks;
    // The three asset counts start as a known zero, not as "unknown"; a test resets one to have no
    // value.
    std::optional<int> assetAudio = 0;
    std::optional<int> assetSubtitles = 0;
    std::optional<int> assetText = 0;
    PlatformNetStats stats;
};

// A libVLC player as the tests drive it.
class FakeVlcEngine : public VlcEngine
{
    Q_OBJECT
public:
    // The arguments are kept in args for tests to inspect; nothing here acts on them.
    explicit FakeVlcEngine(QStringList playerArgs, QObject *parent = nullptr)
        : VlcEngine(parent), args(std::move(playerArgs)) {}

    LoadToken open(const QUrl &url, const VlcMediaOptions &options) override;
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override { return current; }
    bool isPlaying() const override { return current == State::Playing; }
    qint64 timeMs() const override { return time; }
    qint64 lengthMs() const override { return length; }
    void setTimeMs(qint64 ms) override;
    bool hasAudioOutput() const override { return audioOutput; }
    void setVolume(int percent) override;
    QList<VlcTrack> audioTracks() const override { return audio; }
    int audioTrack() const override { return audioCurrent; }
    void setAudioTrack(int id) override;
    QList<VlcTrack> subtitleTracks() const override { return subtitles; }
    int subtitleTrack() const override { return subtitleCurrent; }
    void setSubtitleTrack(int id) override;
    void setAspectRatio(const std::optional<QString> &ratio) override;
    void setCropGeometry(const std::optional<QString> &geometry) override;
    bool setTextStyle(int relFontSize, int rgb) override;
    void setVideoSink(QObject *sink) override { videoSink = sink; }

    // Sets the state the handler will read, then reports it for the latest load (or `token`).
    void sendState(State s, LoadToken token = 0);
    void sendTime(qint64 ms, qint64 lengthMsNow = 0, LoadToken token = 0);
    // The signal carries only the token, so put the new track in audio or subtitles first for a
    // handler to find it.
    void sendTrackAdded() { emit trackAdded(lastToken); }

    QStringList args;
    QStringList log;
    QList<QUrl> urls;
    QList<VlcMediaOptions> opens;
    LoadToken lastToken = 0;
    State current = State::Idle;
    qint64 time = 0;
    // open() does not reset this, so a second load reports the first one's length until a test
    // changes it.
    qint64 length = 0;
    QList<qint64> timeSets;
    bool audioOutput = true;
    int volume = -1;
    QList<VlcTrack> audio;
    int audioCurrent = -1;
    QList<VlcTrack> subtitles;
    int subtitleCurrent = -1;
    std::optional<QString> aspect;
    std::optional<QString> crop;
    // What setTextStyle() returns. The size and colour are recorded either way, so set it to false
    // to see how the caller copes with a refusal.
    bool runtimeStyle = true;
    int fontSize = 0;
    int colour = 0;
    QObject *videoSink = nullptr;
};

// Engine factory for a controller under test: remembers the engines it made.
struct FakeEngines
{
    // Neither pointer owns its engine: whoever called the factory does, and the pointer dangles
    // once that owner deletes it.
    FakePlatformEngine *platform = nullptr;
    FakeVlcEngine *vlc = nullptr;   // the latest libVLC player
    int vlcMade = 0;

    // The returned functions capture this object's address, so it must stay in place and outlive
    // every call to them.
    EngineFactory factory()
    {
        EngineFactory f;
        f.platform = [this] {
            auto e = std::make_unique<FakePlatformEngine>();
            // The address is taken before the move below, which leaves e empty.
            platform = e.get();
            return std::unique_ptr<PlatformEngine>(std::move(e));
        };
        f.vlc = [this](const QStringList &args) {
            auto e = std::make_unique<FakeVlcEngine>(args);
            vlc = e.get();
            // Counts every player made, so a test can tell a rebuilt player from a reused one; vlc
            // then points to the newer.
            ++vlcMade;
            return std::unique_ptr<VlcEngine>(std::move(e));
        };
        return f;
    }
};
