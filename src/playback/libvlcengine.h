#pragma once

#include "audiotap.h"
#include "callqueue.h"
#include "framerelay.h"
#include "vlcengine.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct VlcShared;
struct VlcPlayerLink;

// libVLC 3 players on an instance of the engine's own (player options take
// effect only at creation). Video comes through libVLC's memory callbacks and
// goes to the surface's QVideoSink, cut to the picture's visible size (libVLC
// pads it: 640x368 for 640x360). libVLC's log is silenced: it would print
// stream addresses, which carry the account's credentials.
//
// Each load gets a media player of its own. Stopping a player waits for its
// downloads (an HLS segment the server does not send holds it for as long as
// the server likes), so a player that goes is stopped and released on a thread
// of its own, and the window's thread never waits for the network. A server
// that holds a few players that went gets no more: a load from it waits
// (opening) until it gives one back. What libVLC's threads reach lives apart
// from the engine and outlives it.
class LibVlcEngine : public VlcEngine
{
    Q_OBJECT
public:
    using Chroma = VlcChroma;

    // `args`: the player options (subtitle look); the engine adds what a
    // headless, windowless player needs. `audioTap`: where the sound goes
    // instead of the sound card (tests, benchmarks).
    explicit LibVlcEngine(const QStringList &args, QObject *parent = nullptr, AudioTap audioTap = {},
                          Chroma chroma = Chroma::Auto);
    ~LibVlcEngine() override;

    // The options every player gets besides the subtitle look.
    static QStringList baseArgs();
    // A libVLC instance made with `args` and the base options (null if libVLC fails).
    static libvlc_instance_t *newInstance(const QStringList &args);

    bool isUsable() const { return m_instance != nullptr; }

    // Waits up to `timeoutMs` for the players that went to be stopped and
    // released; true when none is left. The application waits, within a
    // bound, when it ends.
    static bool waitForReleases(int timeoutMs);

    LoadToken open(const QUrl &url, const VlcMediaOptions &options) override;
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override;
    bool isPlaying() const override;
    qint64 timeMs() const override;
    qint64 lengthMs() const override;
    void setTimeMs(qint64 ms) override;
    // Its time and the pictures and sound it has decoded: after a discontinuity
    // of a live HLS libVLC reports its time as 0 for minutes while it plays on.
    quint64 progressMark() const override;
    bool refusedForSession() const override;

    bool hasAudioOutput() const override;
    void setVolume(int percent) override;

    QList<VlcTrack> audioTracks() const override;
    int audioTrack() const override;
    void setAudioTrack(int id) override;
    QList<VlcTrack> subtitleTracks() const override;
    int subtitleTrack() const override;
    void setSubtitleTrack(int id) override;

    void setAspectRatio(const std::optional<QString> &ratio) override;
    void setCropGeometry(const std::optional<QString> &geometry) override;
    bool setTextStyle(int relFontSize, int rgb) override;
    void setVideoSink(QObject *sink) override;

    // Frames handed to the video sink so far (benchmarks).
    quint64 framesDelivered() const { return m_frames.delivered(); }

private:
    friend struct VlcShared;
    friend struct VlcPlayerLink;
    libvlc_media_player_t *player() const;
    // A player of its own for a load, with the callbacks and settings.
    bool newPlayer(LoadToken token);
    // Gives a new player the load's address and starts it; false when libVLC
    // could make no media or no player.
    bool startPlayer(LoadToken token, const VlcMediaOptions &options, const QByteArray &server);
    // The load's failure, told on the main thread's next turn.
    void failSoon(LoadToken token);
    // An ended player cannot move again: a seek opens the load's address
    // anew on a player of its own, from `ms`.
    void restartAt(qint64 ms);
    // Hands the current player to a worker thread that stops and releases it.
    void retirePlayer();
    // Starts the waiting load once its server holds few enough players that went.
    void startWaiting();
    void start(const VlcMediaOptions &options, LoadToken token, const QByteArray &server);
    // An event of the player `serial`, of the load `token`.
    void onEvent(int type, LoadToken token, quint64 serial);
    // libVLC opened an address that is not http or https for the load.
    void onRefused(LoadToken token);
    // libVLC asks again and again for the load's answer, which ends before
    // anything plays: the load fails.
    void onAnswerEnded(LoadToken token, quint64 serial);
    // No sound device: the current player plays on without one.
    void goSoundless();
    void readVisibleSize(LoadToken token);
    void restoreChoices();
    // Calls `call` with the current player on the engine's call thread:
    // libVLC may hold its caller until its decoders and sound output answer
    // (a seek waits for them), which the main thread never does.
    void onPlayer(std::function<void(libvlc_media_player_t *)> call);

    libvlc_instance_t *m_instance = nullptr;
    std::shared_ptr<VlcShared> m_shared;
    std::shared_ptr<VlcPlayerLink> m_link; // the current load's player; null when none
    // The current load while its server still holds players that went.
    struct Waiting
    {
        QUrl url;
        VlcMediaOptions options;
        LoadToken token = 0;
    };
    std::optional<Waiting> m_waiting;
    QByteArray m_awaitedServer; // a release of it will say when it has room
    FrameRelay m_frames;
    CallQueue m_calls;
    Chroma m_chroma;
    LoadToken m_token = 0;
    LoadToken m_nextToken = 0;
    quint64 m_playerSerial = 0;
    // The current player's time as reported (timeMs()).
    struct TimeLine
    {
        qint64 lastRaw = -1;   // libVLC's latest time, ms,
        quint64 lastShown = 0; // and the pictures shown by then
        qint64 offset = 0;     // added to libVLC's time
        qint64 reported = 0;   // never goes back, apart from a seek
        qint64 sought = -1;    // the time of a seek libVLC has not been given yet
        qint64 paceRaw = -1;   // libVLC's time and the pictures shown then:
        quint64 paceShown = 0; // how fast its time goes with the pictures
        bool carried = false;  // libVLC's time fell: counted by pictures
        qint64 carriedFrom = 0;
        quint64 carriedShown = 0;
        qint64 stuckAt = 0;
        double msPerPicture = 40;
    };
    mutable TimeLine m_time;
    LoadToken m_failed = 0;     // the last load that could not be started
    QByteArray m_address;       // the current load's address and options
    VlcMediaOptions m_options;
    // What a new player takes over from the one before.
    int m_volume = -1;
    std::optional<QString> m_aspect;
    std::optional<QString> m_crop;
    // The tracks chosen by hand, by name: HLS gives its tracks new ids when
    // the audio changes, so a choice is found again by its name.
    QString m_audioChoice;
    QString m_subChoice;
    bool m_subsOff = false;
};
