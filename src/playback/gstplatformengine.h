#pragma once

#include "audiotap.h"
#include "framerelay.h"
#include "callqueue.h"
#include "platformengine.h"
#include "streammeter.h"

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

// The desktop's own media player: one GStreamer playbin for the whole life
// of the engine. Video goes through an appsink into the surface's
// QVideoSink; subtitles through a second appsink, so nothing is drawn into
// the picture and the text reaches the controller as cues without markup.
// Every request carries the given user agent. Bus messages are read on the
// main thread; error texts, addresses and tags are never printed. State
// changes, seeks and stream switches can wait on the streaming threads: they
// run on a thread of the engine's own, so its caller never waits.
class GstPlatformEngine : public PlatformEngine
{
    Q_OBJECT
public:
    // `audioTap`: where the sound goes instead of the sound card (tests, benchmarks).
    explicit GstPlatformEngine(QObject *parent = nullptr, AudioTap audioTap = {});
    ~GstPlatformEngine() override;

    // False when GStreamer or one of its needed elements is missing; every
    // open then fails.
    bool isUsable() const { return m_playbin != nullptr; }

    LoadToken open(const PlatformOpen &request) override;
    void clear() override;
    void play() override;
    void pause() override;
    TimeControl timeControl() const override { return m_timeControl; }
    void seek(double secs, bool exact) override;
    double currentTime() const override;
    bool hasItem() const override { return m_hasItem; }
    double itemDuration() const override;
    void setVolume(float volume, bool muted) override;
    void setVideoSink(QObject *sink) override;

    std::optional<QList<MediaOption>> audibleOptions() const override;
    int selectedAudible() const override { return -1; }
    void selectAudible(int) override {}
    std::optional<QList<MediaOption>> legibleOptions() const override;
    int selectedLegible() const override;
    void selectLegible(int index) override;
    QList<RawAudioTrack> audioTracks() const override;
    void setAudioTrackEnabled(int index, bool enabled) override;
    std::optional<int> assetAudioTrackCount() const override;
    // The text streams, or the subtitle renditions the HLS master playlist
    // lists when there are more of them: playbin shows none of those.
    std::optional<int> assetSubtitleTrackCount() const override;
    std::optional<int> assetTextTrackCount() const override { return m_hasItem ? std::optional<int>(0) : std::nullopt; }

    PlatformNetStats netStats() const override;

    // Frames handed to the video sink so far (benchmarks).
    quint64 framesDelivered() const { return m_frames.delivered(); }

    // What GStreamer's threads reach of the engine: shared with the pipeline,
    // which may outlive the engine while it is taken down.
    struct Shared;

    // Called on GStreamer's threads while the engine lives.
    void onVideoSample(void *sample);
    void onTextSample(void *sample);
    void onElementAdded(GstElement *element);
    void onTextTags();

private:
    void pollBus();
    void handle(GstMessage *message);
    void setTimeControl(TimeControl control);
    // Moves the pipeline to `state` on the command thread.
    void setState(int state);
    void reportTime();
    // A playing item whose stream stands still (no bytes, no picture, no
    // time) for long has failed to play on.
    void watchProgress();
    void showCue(const QString &text, qint64 durationMs, LoadToken token);
    int streamCount(const char *property) const;
    double videoBitrate() const;  // bits/s from the video stream's tags; NaN when none

    GstElement *m_playbin = nullptr;
    GstElement *m_videoSink = nullptr;
    GstElement *m_textSink = nullptr;
    FrameRelay m_frames;
    std::shared_ptr<Shared> m_shared;
    StreamMeter &m_meter;
    CallQueue m_commands;
    QTimer m_busTimer;
    QTimer m_timeTimer;
    QByteArray m_userAgent;
    std::atomic<LoadToken> m_token{0};
    LoadToken m_nextToken = 0;
    bool m_hasItem = false;
    bool m_ready = false;
    bool m_errored = false;      // the current load has reported its error
    bool m_live = false;
    bool m_wantPlaying = false;  // the user's play/pause, apart from buffering
    bool m_buffering = false;
    bool m_soundless = false; // plays into a stand-in: there is no sound device
    TimeControl m_timeControl = TimeControl::Paused;
    mutable double m_lastPosition = 0;
    int m_selectedText = -1;
    int m_audioChoice = -1;      // the audio stream last chosen; -1: playbin's own
    quint64 m_cueSerial = 0;
    std::atomic<quint64> m_videoSamples{0};
    quint64 m_progressMark = 0;
    qint64 m_progressAtMs = 0; // when the mark last moved (monotonic)
    bool m_standingStill = false; // told for this item
    bool m_atEnd = false;         // played to its end: it stands still there
};
