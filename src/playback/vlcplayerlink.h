#pragma once

#include "libvlcengine.h"

#include <QByteArray>
#include <QMutex>
#include <cstdlib>
#include <QVideoFrameFormat>
#include <atomic>
#include <memory>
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

    // Times the current load's http access asked again for an answer that
    // had ended; counted from the start of its player.
    std::atomic<int> reconnects{0};

    // Any thread: `token` fails once, and nothing more of it is shown.
    void refuse(LoadToken token);
    // Any thread: the current load's http access asks for its answer again.
    void noteReconnect();
    // Any thread: a player could open no sound device.
    void noteNoSoundDevice();
    std::atomic<bool> soundlessAsked{false};
    // The instance's log callback, with the VlcShared as its data.
    static void watchLog(void *shared, int level, const libvlc_log_t *ctx, const char *fmt, va_list args);
};

// One media player: its events, sound and pictures, for one load. Its
// callbacks pass nothing on once the player has been handed over to be
// stopped (`retired`) or the engine has gone.
struct VlcPlayerLink
{
    std::shared_ptr<VlcShared> shared;
    libvlc_media_player_t *player = nullptr;
    LoadToken token = 0;
    // Tells it from the players that went before it: a load started again
    // after its end has a new player with the same token.
    quint64 serial = 0;
    QByteArray server; // host:port of its stream
    LibVlcEngine::Chroma chroma = LibVlcEngine::Chroma::Auto;
    std::atomic<bool> retired{false}; // set under shared->lock
    // Main thread only: what its events have told of the load so far.
    bool played = false;  // it has played
    bool failed = false;  // it reported an error, or its input ended before playing

    // The engine to hand something to, or null; the caller holds shared->lock.
    LibVlcEngine *engine() const { return retired ? nullptr : shared->engine; }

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
};

// Whether libVLC may open `url`: http and https only.
bool isWebAddress(const char *url);
