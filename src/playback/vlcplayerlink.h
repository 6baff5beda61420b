#pragma once

#include "libvlcengine.h"

#include <QByteArray>
#include <QMutex>
#include <cstdlib>
#include <QVideoFrameFormat>
#include <atomic>
#include <memory>
#include <sys/types.h>
#include <vector>
#include <vlc/vlc.h>

// What libVLC's threads reach of an engine: its log, and through `engine`,
// while it lives, its main-thread side. Shared by the engine and every player
// of it that is still being stopped, so it outlives them all.
struct VlcShared
{
    QMutex lock;
    LibVlcEngine *engine = nullptr; // guarded by `lock`; null once the engine has gone
    AudioTap audioTap;              // called under `lock`
    std::atomic<LoadToken> current{0}; // the load the instance's log speaks of
    // The last load refused: it left http and https, or its pictures are too large.
    std::atomic<LoadToken> refused{0};

    // The current load's player (null when none): what a thread of libVLC
    // that has not spoken before speaks of.
    QMutex currentLock;
    std::weak_ptr<VlcPlayerLink> currentLink; // guarded by `currentLock`
    // The players of the instance that may still be running, current or gone.
    std::vector<std::weak_ptr<VlcPlayerLink>> players; // guarded by `currentLock`
    void setCurrentLink(const std::shared_ptr<VlcPlayerLink> &link);

    // Any thread: `token` fails once, and nothing more of it is shown.
    void refuse(LoadToken token);
    // Any thread: a player could open no sound device.
    void noteNoSoundDevice();
    std::atomic<bool> soundlessAsked{false};
    // The player the calling thread works for: the one it was first seen
    // working for (its input thread, from its first event; any other thread,
    // from its first line in the log), null when none.
    std::shared_ptr<VlcPlayerLink> linkOfThisThread();
    // The address guard (watchLog()) rests on libVLC's own wording of a line
    // of its log. A libVLC that says it otherwise would open what it likes,
    // unseen: once that shows, libVLC is used no more in this process, and
    // stderr says so, once. Any thread.
    static void guardWentBlind(const char *why);
    static bool guardIsBlind();
    // The instance's log callback, with the VlcShared as its data.
    static void watchLog(void *shared, int level, const libvlc_log_t *ctx, const char *fmt, va_list args);
};

// One media player: its events, sound and pictures, for one load. Its
// callbacks pass nothing on once the player has been handed over to be
// stopped (`retired`) or the engine has gone.
struct VlcPlayerLink : std::enable_shared_from_this<VlcPlayerLink>
{
    std::shared_ptr<VlcShared> shared;
    libvlc_media_player_t *player = nullptr;
    LoadToken token = 0;
    // Tells it from the players that went before it: a load started again
    // after its end has a new player with the same token.
    quint64 serial = 0;
    QByteArray server; // host:port of its stream
    quint16 port = 0;  // the port of its server
    LibVlcEngine::Chroma chroma = LibVlcEngine::Chroma::Auto;
    std::atomic<bool> retired{false}; // set under shared->lock
    // Main thread only: what its events have told of the load so far.
    bool played = false;  // it has played
    bool failed = false;  // it reported an error, or its input ended before playing

    // Any thread: what libVLC's log told of this player.
    std::atomic<bool> accessSeen{false}; // it named the address it opened
    // Times its http access asked again for an answer that had ended.
    std::atomic<int> endedAnswers{0};
    // Seeks handed to the engine's call thread that libVLC has not been given yet.
    std::atomic<int> seeksPending{0};
    std::atomic<bool> startedPlaying{false}; // from its events, on libVLC's threads

    // The engine to hand something to, or null; the caller holds shared->lock.
    LibVlcEngine *engine() const { return retired ? nullptr : shared->engine; }

    // The calling thread works for this player from now on, and so do the
    // threads it starts from now on (they take the name it is given).
    void claimThisThread();
    // Whether `name` is the name its threads carry.
    bool hasThreadName(const char *name);
    // Any thread: its http access asks for an answer that ended once more.
    void noteEndedAnswer();
    // Any thread, once it has been retired and will not stop: the connections
    // its threads wait on are closed. Returns how many were.
    int closeHeldConnections();

    // Hooks the player's pictures, sound (when tapped) and events to this link.
    void attach();
    void onEvent(int type);
    unsigned setupVideo(char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines);
    void *lockVideo(void **planes);
    void displayVideo();
    void playAudio(const qint16 *samples, int count);

    // Video output thread only, apart from the visible size. The picture's
    // memory is had without exceptions: libVLC's threads cannot carry one.
    struct Free
    {
        void operator()(char *p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> picture;
    unsigned pitches[3] = {0, 0, 0};
    unsigned lines[3] = {0, 0, 0};
    int planes = 0;
    int width = 0;
    int height = 0;
    QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::Format_Invalid;
    std::atomic<quint64> shown{0}; // pictures libVLC has handed over
    std::atomic<bool> sizeAsked{false};
    std::atomic<int> visibleWidth{0};
    std::atomic<int> visibleHeight{0};

private:
    QMutex m_threadLock;
    std::vector<pid_t> m_threads; // guarded by m_threadLock
    // The name its threads carry: unique in the process (set once, at the first claim).
    char m_threadName[16] = {};
};

// Whether libVLC may open `url`: http and https only.
bool isWebAddress(const char *url);
