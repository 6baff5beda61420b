#include "vlcplayerlink.h"
#include "nofileopen.h"
#include "soundless.h"
#include "threadsockets.h"
#include "vlcpicture.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vlc/vlc.h>

namespace {

constexpr int kAudioRate = 48000;
constexpr int kAudioChannels = 2;

// Set by a test that stands in for a libVLC wording its access line otherwise.
bool accessWatchHidden()
{
    static const bool hidden = qEnvironmentVariableIsSet("LUMORA_TEST_HIDE_VLC_ACCESS");
    return hidden;
}

VlcPlayerLink *linkOf(void *opaque) { return static_cast<VlcPlayerLink *>(opaque); }

unsigned videoSetup(void **opaque, char *chroma, unsigned *w, unsigned *h, unsigned *pitches, unsigned *lines)
{
    return linkOf(*opaque)->setupVideo(chroma, w, h, pitches, lines);
}
void *videoLock(void *opaque, void **planes) { return linkOf(opaque)->lockVideo(planes); }
void videoUnlock(void *, void *, void *const *) {}
void videoDisplay(void *opaque, void *) { linkOf(opaque)->displayVideo(); }
void videoCleanup(void *) {}

void audioPlay(void *opaque, const void *samples, unsigned count, int64_t)
{
    linkOf(opaque)->playAudio(static_cast<const qint16 *>(samples), int(count));
}

// Events on libVLC's threads: handed to the main thread. Nothing of libVLC is
// called here (libVLC holds its own locks while it reports).
void playerEvent(const libvlc_event_t *event, void *opaque) { linkOf(opaque)->onEvent(event->type); }

constexpr libvlc_event_e kEvents[] = {
    libvlc_MediaPlayerOpening,   libvlc_MediaPlayerBuffering,       libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,    libvlc_MediaPlayerStopped,         libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerTimeChanged, libvlc_MediaPlayerESAdded,
    libvlc_MediaPlayerESSelected, libvlc_MediaPlayerVout,
};

// The visible height of a picture libVLC padded, until the player tells the
// real one: 368 (or, from some streams, 386) rows of a 640-wide 16:9 picture
// hold 360.
int likelyVisibleHeight(int width, int height)
{
    const int wide = width * 9 / 16;
    if ((width * 9) % 16 == 0 && wide < height && height - wide < 32)
        return wide;
    return height;
}

} // namespace

bool isWebAddress(const char *url)
{
    return url && (qstrnicmp(url, "http://", 7) == 0 || qstrnicmp(url, "https://", 8) == 0);
}

// libVLC's log stays silent (it names stream addresses). It is also the one
// place that tells which address libVLC is about to open: libVLC follows any
// redirect, to file: too, and a stream must stay on http and https. The line
// comes on the thread that opens the address, just before it does, and the
// text it names is the very one libVLC then takes the address from: emptied,
// it names no access at all, and libVLC gives up on the address before any of
// its modules is asked (fd: would read a descriptor the process holds, which
// no bar on opening files stops). The thread is also barred from opening
// files (it only ever serves the load that is refused here), and the load
// fails. Each line is the word of the player whose thread says it: a player
// that went has no say over the load that followed it.
void VlcShared::watchLog(void *data, int, const libvlc_log_t *, const char *fmt, va_list args)
{
    if (!fmt)
        return;
    auto *shared = static_cast<VlcShared *>(data);
    if (std::strcmp(fmt, "failed to create audio output") == 0) {
        shared->noteNoSoundDevice();
        return;
    }
    if (std::strcmp(fmt, "got disconnected, trying to reconnect") == 0) {
        if (const std::shared_ptr<VlcPlayerLink> link = shared->linkOfThisThread())
            link->noteEndedAnswer();
        return;
    }
    if (std::strcmp(fmt, "creating access: %s") != 0 || accessWatchHidden())
        return;
    const std::shared_ptr<VlcPlayerLink> link = shared->linkOfThisThread();
    if (link)
        link->accessSeen = true;
    va_list copy;
    va_copy(copy, args);
    char *url = va_arg(copy, char *);
    va_end(copy);
    if (isWebAddress(url))
        return;
    if (url)
        url[0] = '\0';
    // Never the program's main thread (libVLC does not open media there).
    if (syscall(SYS_gettid) != getpid() && !barFileOpening()) {
        // Where the system refuses the bar (a container's policy, an old
        // kernel), the emptied address alone stops the load: say so, once.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            std::fputs("lumora: libVLC's threads cannot be barred from opening files here (the system refuses "
                       "it); an address off http and https is still refused before libVLC reads it\n",
                       stderr);
    }
    if (!link)
        shared->refuse(shared->current.load());
    else if (!link->retired)
        shared->refuse(link->token);
}

namespace {
std::atomic<bool> blindGuard{false};
} // namespace

void VlcShared::guardWentBlind(const char *why)
{
    if (blindGuard.exchange(true))
        return;
    std::fprintf(stderr, "lumora: %s; libVLC is not used for the rest of this session (the system player plays instead)\n",
                 why);
}

bool VlcShared::guardIsBlind()
{
    return blindGuard;
}

void VlcShared::setCurrentLink(const std::shared_ptr<VlcPlayerLink> &link)
{
    QMutexLocker g(&currentLock);
    currentLink = link;
    std::erase_if(players, [](const std::weak_ptr<VlcPlayerLink> &p) { return p.expired(); });
    if (link)
        players.push_back(link);
}

namespace {
// The player each libVLC thread works for, and whose engine's log that is.
thread_local std::weak_ptr<VlcPlayerLink> threadOwner;
thread_local const VlcShared *threadOwnerShared = nullptr;
} // namespace

std::shared_ptr<VlcPlayerLink> VlcShared::linkOfThisThread()
{
    if (threadOwnerShared == this)
        if (std::shared_ptr<VlcPlayerLink> link = threadOwner.lock())
            return link;
    // The program's main thread works for no player (it only asks libVLC).
    if (syscall(SYS_gettid) == getpid())
        return nullptr;
    // A thread a player's thread started carries its name: it is that
    // player's, even when it first speaks after the player went. Any other
    // is the current player's.
    char name[16] = {};
    prctl(PR_GET_NAME, name, 0, 0, 0);
    std::shared_ptr<VlcPlayerLink> link;
    {
        QMutexLocker g(&currentLock);
        for (const std::weak_ptr<VlcPlayerLink> &p : players)
            if (std::shared_ptr<VlcPlayerLink> player = p.lock(); player && player->hasThreadName(name)) {
                link = std::move(player);
                break;
            }
        if (!link)
            link = currentLink.lock();
    }
    if (link)
        link->claimThisThread();
    return link;
}

void VlcShared::refuse(LoadToken token)
{
    if (token == 0 || refused.exchange(token) == token)
        return;
    QMutexLocker g(&lock);
    if (LibVlcEngine *e = engine)
        QMetaObject::invokeMethod(e, [e, token] { e->onRefused(token); }, Qt::QueuedConnection);
}

// Without a sound device libVLC asks for it again with every block of sound,
// tens of times a second, and the sound library writes each failure to
// stderr: the engine's player goes on without sound at once.
void VlcShared::noteNoSoundDevice()
{
    Soundless::note();
    if (soundlessAsked.exchange(true))
        return;
    QMutexLocker g(&lock);
    if (LibVlcEngine *e = engine)
        QMetaObject::invokeMethod(e, [e] { e->goSoundless(); }, Qt::QueuedConnection);
}

void VlcPlayerLink::claimThisThread()
{
    // The program's main thread works for no player (and keeps its name).
    if (syscall(SYS_gettid) == getpid())
        return;
    threadOwner = weak_from_this();
    threadOwnerShared = shared.get();
    const pid_t tid = pid_t(syscall(SYS_gettid));
    QMutexLocker g(&m_threadLock);
    if (!m_threadName[0]) {
        static std::atomic<unsigned> players{0};
        std::snprintf(m_threadName, sizeof m_threadName, "vlcplayer%u", ++players % 100000);
    }
    // The threads libVLC starts for the player from here on (its demuxer's
    // downloads, their prefetching) say nothing in the log, but take the name.
    nameThisThread(m_threadName);
    if (std::find(m_threads.begin(), m_threads.end(), tid) == m_threads.end())
        m_threads.push_back(tid);
}

bool VlcPlayerLink::hasThreadName(const char *name)
{
    QMutexLocker g(&m_threadLock);
    return m_threadName[0] && std::strncmp(m_threadName, name, sizeof m_threadName) == 0;
}

// An answer that ends at once (a 200 without a body, after a 416 to the range
// asked for) is asked for again at once, without end, a hundred times a
// second, and the player stays opening: a load whose answer has ended three
// times before it played has failed. Its thread asks no more from then on
// (it is barred from connecting, and serves only this load): however long
// the stop takes to come, the server is asked no more.
void VlcPlayerLink::noteEndedAnswer()
{
    constexpr int kEndedAnswers = 3;
    if (startedPlaying) // a stream that played and was cut is asked for again
        return;
    if (++endedAnswers != kEndedAnswers)
        return;
    if (syscall(SYS_gettid) != getpid())
        barConnecting();
    QMutexLocker g(&shared->lock);
    if (LibVlcEngine *e = engine())
        QMetaObject::invokeMethod(e, [e, t = token, s = serial] { e->onAnswerEnded(t, s); }, Qt::QueuedConnection);
}

int VlcPlayerLink::closeHeldConnections()
{
    std::vector<pid_t> threads;
    {
        QMutexLocker g(&m_threadLock);
        threads = m_threads;
        if (m_threadName[0])
            for (pid_t tid : threadsNamed(m_threadName))
                if (std::find(threads.begin(), threads.end(), tid) == threads.end())
                    threads.push_back(tid);
    }
    int closed = 0;
    for (pid_t tid : threads)
        closed += shutDownSocketsWaitedOn(tid, port);
    return closed;
}

void VlcPlayerLink::attach()
{
    void *opaque = this;
    libvlc_video_set_format_callbacks(player, videoSetup, videoCleanup);
    libvlc_video_set_callbacks(player, videoLock, videoUnlock, videoDisplay, opaque);
    if (shared->audioTap) {
        libvlc_audio_set_callbacks(player, audioPlay, nullptr, nullptr, nullptr, nullptr, opaque);
        libvlc_audio_set_format(player, "S16N", kAudioRate, kAudioChannels);
    }
    libvlc_event_manager_t *em = libvlc_media_player_event_manager(player);
    for (libvlc_event_e e : kEvents)
        libvlc_event_attach(em, e, playerEvent, opaque);
}

void VlcPlayerLink::onEvent(int type)
{
    // libVLC tells a player's opening on the thread that opens its input.
    if (type == libvlc_MediaPlayerOpening)
        claimThisThread();
    if (type == libvlc_MediaPlayerPlaying || type == libvlc_MediaPlayerTimeChanged)
        startedPlaying = true;
    // Its input named the address it opened, on this very thread, before it
    // could play (libVLC tells of buffering before it opens anything). Playing
    // without that line, libVLC opened something the guard did not see.
    if (type == libvlc_MediaPlayerPlaying && !accessSeen && !retired) {
        VlcShared::guardWentBlind("libVLC played a stream without naming the address it opened");
        shared->refuse(token);
    }
    QMutexLocker g(&shared->lock);
    LibVlcEngine *e = engine();
    if (!e)
        return;
    // Queued to the engine: dropped by Qt if the engine is gone by then.
    QMetaObject::invokeMethod(e, [e, type, t = token, s = serial] { e->onEvent(type, t, s); }, Qt::QueuedConnection);
}

void VlcPlayerLink::playAudio(const qint16 *samples, int count)
{
    QMutexLocker g(&shared->lock);
    if (engine() && shared->audioTap)
        shared->audioTap(samples, count, kAudioChannels, kAudioRate);
}

unsigned VlcPlayerLink::setupVideo(char *chromaName, unsigned *w, unsigned *h, unsigned *outPitches, unsigned *outLines)
{
    const QByteArray source(chromaName, 4);
    const bool planar420 = source == "I420" || source == "J420" || source == "YV12" || source == "NV12";
    const bool i420 = chroma == LibVlcEngine::Chroma::I420 || (chroma == LibVlcEngine::Chroma::Auto && planar420);
    picture.reset();
    planes = 0;
    const std::optional<VlcPictureLayout> layout = vlcPictureLayout(i420, *w, *h);
    // A size out of bounds, or memory not to be had: no video, and the load fails.
    if (layout)
        picture.reset(static_cast<char *>(std::malloc(size_t(layout->bytes()) + 64)));
    if (!picture) {
        if (!retired && shared->current == token)
            shared->refuse(token);
        return 0;
    }
    std::memcpy(chromaName, i420 ? "I420" : "RV32", 4);
    planes = layout->planes;
    format = layout->format;
    for (int p = 0; p < 3; ++p) {
        pitches[p] = layout->pitches[p];
        lines[p] = layout->lines[p];
    }
    for (int p = 0; p < planes; ++p) {
        outPitches[p] = pitches[p];
        outLines[p] = lines[p];
    }
    width = int(*w);
    height = int(*h);
    return 1;
}

void *VlcPlayerLink::lockVideo(void **out)
{
    char *p = picture.get();
    for (int i = 0; i < planes; ++i) {
        out[i] = p;
        p += qsizetype(pitches[i]) * lines[i];
    }
    return nullptr;
}

void VlcPlayerLink::displayVideo()
{
    ++shown;
    if (retired || shared->refused == token)
        return;
    // Only the visible part of the padded picture goes on.
    int w = visibleWidth, h = visibleHeight;
    if (w <= 0 || h <= 0 || w > width || h > height) {
        // Not known yet: the main thread asks the player, and meanwhile the
        // padding is cut by guess (holding pictures back would delay the first one).
        if (!sizeAsked.exchange(true)) {
            QMutexLocker g(&shared->lock);
            if (LibVlcEngine *e = engine())
                QMetaObject::invokeMethod(e, [e, t = token] { e->readVisibleSize(t); }, Qt::QueuedConnection);
        }
        w = width;
        h = likelyVisibleHeight(width, height);
    }
    FramePlane framePlanes[3];
    const uchar *p = reinterpret_cast<const uchar *>(picture.get());
    if (!p)
        return;
    for (int i = 0; i < planes; ++i) {
        framePlanes[i] = {p, int(pitches[i])};
        p += qsizetype(pitches[i]) * lines[i];
    }
    QVideoFrame frame;
    try {
        frame = copyFrame(QVideoFrameFormat(QSize(w, h), format), framePlanes, planes);
    } catch (const std::bad_alloc &) {
        return; // no memory for this picture: the next one may have it
    }
    if (!frame.isValid())
        return;
    QMutexLocker g(&shared->lock);
    // A frame of a load that was refused meanwhile, or of a player that went, stays here.
    if (LibVlcEngine *e = engine(); e && shared->refused != token)
        e->m_frames.push(frame);
}
