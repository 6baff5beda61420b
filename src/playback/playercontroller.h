#pragma once

#include "loadtoken.h"
#include "platformengine.h"
#include "playbackclock.h"
#include "playerengine.h"
#include "playerheartbeat.h"
#include "playitem.h"
#include "scheduler.h"
#include "sleeptimer.h"
#include "vlcengine.h"

#include <QJsonObject>
#include <qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <limits>
#include <memory>
#include <optional>

class PlaybackServices;
class Prefs;

// Plays one PlayItem at a time on the desktop's own media player or on libVLC:
// the state machine (loading, playing, retrying, failed), the remedies for a
// stream that breaks (alternate address, automatic switch to libVLC,
// reconnects), the transport, the track lists, the sleep timer, saved progress
// and the playback heartbeat. One per player view, owned by it; it starts
// playing when built and plays until stop(). Everything runs on the main thread.
class PlayerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // The attempt of retrying(n), 1 to 5; 0 in the other states.
    Q_PROPERTY(int retryAttempt READ retryAttempt NOTIFY stateChanged)
    Q_PROPERTY(PlayItem item READ item NOTIFY itemChanged)
    Q_PROPERTY(bool usingVLC READ usingVLC NOTIFY usingVLCChanged)
    Q_PROPERTY(PlaybackClock *clock READ clock CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QStringList audios READ audios NOTIFY audiosChanged)
    Q_PROPERTY(QStringList subs READ subs NOTIFY subsChanged)
    Q_PROPERTY(int audioIndex READ audioIndex NOTIFY audioIndexChanged)
    Q_PROPERTY(int subIndex READ subIndex NOTIFY subIndexChanged)
    Q_PROPERTY(Gravity gravity READ gravity WRITE setGravity NOTIFY gravityChanged)
    Q_PROPERTY(int gravityIndex READ gravityIndex NOTIFY gravityChanged)
    Q_PROPERTY(int subSize READ subSize WRITE setSubSize NOTIFY subSizeChanged)
    Q_PROPERTY(int subStyle READ subStyle WRITE setSubStyle NOTIFY subStyleChanged)
    Q_PROPERTY(QString cue READ cue NOTIFY cueChanged)
    Q_PROPERTY(int sleepMinutes READ sleepMinutes WRITE setSleepMinutes NOTIFY sleepMinutesChanged)
    Q_PROPERTY(bool sleepFired READ sleepFired NOTIFY sleepFiredChanged)
    Q_PROPERTY(bool moreInVLC READ moreInVLC NOTIFY moreInVLCChanged)
    Q_PROPERTY(int engine READ engineRaw NOTIFY engineChanged)
    Q_PROPERTY(bool stopped READ isStopped NOTIFY stoppedChanged)
    Q_PROPERTY(bool styleRebuildPending READ styleRebuildPending WRITE setStyleRebuildPending NOTIFY styleRebuildPendingChanged)
public:
    enum class State { Loading, Playing, Retrying, Failed };
    Q_ENUM(State)
    enum class Gravity { Fit, Fill, Stretch };
    Q_ENUM(Gravity)

    static constexpr const char *SubSizeKey = "lum.subSize";
    static constexpr const char *SubStyleKey = "lum.subStyle";
    static constexpr const char *SubLangKey = "lum.subLang";
    static constexpr const char *AudioLangKey = "lum.audioLang";

    // Starts loading `item` on `engine` at once, and the heartbeat.
    PlayerController(PlaybackServices &services, PlayItem item, PlayerEngine engine, QObject *parent = nullptr);
    // Stops first when the owner did not (saves the position, sends the final beat).
    ~PlayerController() override;

    // --- published fields
    State state() const { return m_state; }
    int retryAttempt() const { return m_state == State::Retrying ? m_stateAttempt : 0; }
    const PlayItem &item() const { return m_item; }
    bool usingVLC() const { return m_usingVLC; }
    PlaybackClock *clock() { return &m_clock; }
    const PlaybackClock *clock() const { return &m_clock; }
    bool isPlaying() const { return m_isPlaying; }
    QStringList audios() const { return m_audios; }
    QStringList subs() const { return m_subs; }
    int audioIndex() const { return m_audioIndex; }
    int subIndex() const { return m_subIndex; }
    Gravity gravity() const { return m_gravity; }
    void setGravity(Gravity g);
    int gravityIndex() const;
    int subSize() const { return m_subSize; }
    void setSubSize(int size);
    int subStyle() const { return m_subStyle; }
    void setSubStyle(int style);
    QString cue() const { return m_cue; }
    int sleepMinutes() const { return m_sleep.minutes(); }
    // Every set, also of the same value, re-arms the timer.
    void setSleepMinutes(int minutes);
    bool sleepFired() const { return m_sleep.hasFired(); }
    bool moreInVLC() const { return m_moreInVLC; }
    PlayerEngine engine() const { return m_engine; }
    int engineRaw() const { return int(m_engine); }
    bool isStopped() const { return m_stopped; }
    bool styleRebuildPending() const { return m_styleRebuildPending; }
    void setStyleRebuildPending(bool pending);

    // --- plain fields (read by the player view and the tests)
    int retries() const { return m_retries; }
    bool usingAlt() const { return m_usingAlt; }
    int cuts() const { return m_cuts; }
    qint64 startMs() const { return m_startMs; }
    QSizeF viewSize() const { return m_viewSize; }
    // The stream address to open.
    QUrl currentURL() const;
    PlatformEngine *platform() const { return m_platform.get(); }
    VlcEngine *vlc() const { return m_vlc.get(); }

    // --- operations
    Q_INVOKABLE void setEngine(int engineRaw) { setEngine(engineFromRaw(engineRaw)); }
    void setEngine(PlayerEngine engine);
    // The retry button: starts the item over from `loading`.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void seek(double secs);
    Q_INVOKABLE void cycleGravity();
    Q_INVOKABLE void onHidden();
    Q_INVOKABLE void onShown();
    // Plays another item on this controller (zapping, the next episode).
    void play(const PlayItem &item);
    // Plays what the current item's `next` yields, if anything; false when nothing.
    Q_INVOKABLE bool playNext();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void selectAudio(int index);
    Q_INVOKABLE void selectSub(int index, bool nudge = true);
    // The video area's size; a new size re-applies libVLC's aspect.
    Q_INVOKABLE void setViewSize(double width, double height);
    // Where both engines draw their video: the surface's QVideoSink (taken as
    // a QObject: the player's screen brings Qt Multimedia, not the program's start).
    Q_INVOKABLE void setVideoSink(QObject *sink);
    // A new libVLC player for the stored subtitle look, resuming where it was.
    Q_INVOKABLE void rebuildVLC();
    void applyVolume();

    // --- rules, public for the tests and the benchmark
    // The libVLC player options of the stored subtitle size and style.
    static QStringList vlcArgs(const Prefs &prefs);
    static int storedSubSize(const Prefs &prefs);   // 0...3, 1 when none
    static int storedSubStyle(const Prefs &prefs);
    // Looks that differ only in colour share a family (and a libVLC player).
    static int styleFamily(int style) { return style == 2 || style == 3 ? style : 0; }
    // "4:05", "1:02:03"; "0:00" for anything that is not a finite number above 0.
    static QString clockText(double secs);
    // Seconds buffered ahead of `t`: 0 outside every range, -1 without ranges.
    static int bufferedAhead(const QList<TimeRange> &ranges, double t);
    // The heartbeat's `playing` object for the current item.
    QJsonObject playingObject() const;

signals:
    void stateChanged();
    void itemChanged();
    void usingVLCChanged();
    void isPlayingChanged();
    void audiosChanged();
    void subsChanged();
    void audioIndexChanged();
    void subIndexChanged();
    void gravityChanged();
    void subSizeChanged();
    void subStyleChanged();
    void cueChanged();
    void sleepMinutesChanged();
    void sleepFiredChanged();
    void moreInVLCChanged();
    void engineChanged();
    void stoppedChanged();
    void styleRebuildPendingChanged();

private:
    void wirePlatform();
    void wireVlc();
    // Replaces the libVLC player with one made from the stored subtitle look.
    void newVlcPlayer();
    // The engines' set-up has finished: the real engines replace the idle ones.
    void enginesReady();
    void load();
    void loadApple();
    void loadVLC();
    void lost();
    void ended();
    // The current item again, from `secs`, through a load of its own, with
    // the tracks on screen.
    void restartAt(double secs);
    // The next load takes the tracks on screen.
    void carryChoices();
    void loadFailed();
    void armLoadBound();
    void disarmLoadBound();
    // Watches a playing libVLC stream from now on (again).
    void watchVlcProgress();
    void stopProgressWatch();
    void checkVlcProgress();
    void switchToVLC();
    void releasePlatform();
    void stopVlc();
    void vlcPlay();
    void vlcPause();
    void saveProgress(double position, bool finished);
    void periodicSave(double position);
    void markStarted();
    void setState(State s, int attempt = 0);
    void setPlaying(bool playing);
    void setCue(const QString &cue);
    void setUsingVLC(bool on);
    bool resumeSeekVlc();

    // platform events
    void onPlatformStatus(LoadToken token, PlatformEngine::Status status);
    void onPlatformTimeControl(LoadToken token, PlatformEngine::TimeControl control);
    void tick(double secs);
    void onStall(bool failedToEnd);
    void onLegible(const QStringList &strings);
    // libVLC events
    void vlcStateChanged();
    void vlcTimeChanged();

    // tracks
    void clearTracks();
    void loadTracks();
    bool appleMissesTracks() const;
    void setupOneAudio();
    void enableRaw(int index, bool nudge);
    void keepOneAudio();
    void loadVLCTracks();
    void setAudios(const QStringList &names);
    void setSubs(const QStringList &names);
    void setAudioIndex(int i);
    void setSubIndex(int i);
    void setMoreInVLC(bool more);

    // heartbeat, sleep, aspect, style
    // What a heartbeat reports now; nothing while the item does not play.
    std::optional<PlayerHeartbeat::Report> beatReport();
    QJsonObject netObject() const;
    void pauseForSleep();
    void applyVLCAspect();
    void vlcStyleChanged();

    PlaybackServices &m_services;
    Scheduler *m_scheduler;
    PlaybackClock m_clock;
    PlayerHeartbeat m_heartbeat;
    SleepTimer m_sleep;
    std::unique_ptr<PlatformEngine> m_platform;
    std::unique_ptr<VlcEngine> m_vlc;
    bool m_enginesPending = false;  // idle engines stand in until the set-up is done
    LoadToken m_platformToken = 0;  // the platform load whose events count; 0: none
    LoadToken m_vlcToken = 0;       // the libVLC load whose events count; 0: none
    QPointer<QObject> m_videoSink;

    State m_state = State::Loading;
    int m_stateAttempt = 0;
    PlayItem m_item;
    bool m_usingVLC = false;
    quint64 m_reconnectFor = 0; // the load whose reconnect is scheduled
    bool m_isPlaying = true;
    // The last thing libVLC was asked: its paused and playing events can come
    // after a newer request has been sent (and libVLC may merge the two).
    bool m_vlcPauseAsked = false;
    QStringList m_audios;
    QStringList m_subs;
    int m_audioIndex = 0;
    int m_subIndex = -1;
    Gravity m_gravity = Gravity::Fit;
    int m_subSize = 1;
    int m_subStyle = 0;
    QString m_cue;
    bool m_moreInVLC = false;
    PlayerEngine m_engine;
    QSizeF m_viewSize;

    int m_retries = 0;
    bool m_usingAlt = false;
    bool m_didSeek = false;
    std::optional<qint64> m_lastSaveMs;   // none: the distant past
    bool m_savedFinished = false;         // the current item was saved as finished
    bool m_atEnd = false;                 // an on-demand item stands at its end
    bool m_restarting = false;            // the load under way started the item again
    std::optional<double> m_earlyEndAt;   // where the last early end of the item came
    qint64 m_seekAtMs = std::numeric_limits<qint64>::min() / 2;
    bool m_stopped = false;
    int m_cuts = 0;
    std::optional<qint64> m_loadAtMs;
    qint64 m_startMs = 0;
    int m_builtFamily = 0;
    QStringList m_builtArgs;  // the options the current libVLC player was made with
    bool m_styleRebuildPending = false;
    std::optional<int> m_pendingAudio;
    std::optional<int> m_pendingSub;
    // The lengths of the lists those choices were made in: libVLC lists a
    // new player's tracks one by one, and in an order of its own until all
    // are there.
    qsizetype m_pendingAudioOf = 0;
    qsizetype m_pendingSubOf = 0;
    bool m_carryChoices = false;          // the next load is the one the choices are carried to
    bool m_loadPlayed = false;            // the load under way has played
    bool m_dropSeeks = false;             // the next item plays on from an end: seeks wait for its start
    std::optional<qint64> m_pressRunAtMs; // the last press of a run that went past the end
    bool m_resumeOnReturn = false;
    quint64 m_loadSerial = 0;             // counts every load; a reconnect acts only if none came since

    // platform tracks
    std::optional<QList<MediaOption>> m_audioGroup;  // the audible options while they are the audio list
    QList<MediaOption> m_subOpts;
    QList<int> m_subOptIndex;                        // group positions of m_subOpts
    bool m_hasSubGroup = false;
    bool m_rawMode = false;
    QStringList m_rawCodes;
    int m_fixTries = 0;
    // libVLC tracks
    QList<int> m_vlcAudioIdx;
    QList<int> m_vlcSubIdx;

    Scheduler::Handle m_loadBoundTask = 0;
    Scheduler::Handle m_progressTask = 0;  // watches a playing libVLC stream
    quint64 m_progressMark = 0;           // libVLC's progress when the watch last looked
};
