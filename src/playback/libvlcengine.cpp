#include "libvlcengine.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QUrl>
#include <QVideoFrameFormat>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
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
    std::atomic<LoadToken> refused{0}; // the last load that left http and https

    void refuse();
};

// One media player: its events, sound and pictures, for one load. Its
// callbacks pass nothing on once the player has been handed over to be
// stopped (`retired`) or the engine has gone.
struct VlcPlayerLink
{
    std::shared_ptr<VlcShared> shared;
    libvlc_media_player_t *player = nullptr;
    LoadToken token = 0;
    LibVlcEngine::Chroma chroma = LibVlcEngine::Chroma::Auto;
    std::atomic<bool> retired{false}; // set under shared->lock

    // The engine to hand something to, or null; the caller holds shared->lock.
    LibVlcEngine *engine() const { return retired ? nullptr : shared->engine; }

    void onEvent(int type);
    unsigned setupVideo(char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines);
    void *lockVideo(void **planes);
    void displayVideo();
    void playAudio(const qint16 *samples, int count);

    // Video output thread only, apart from the visible size.
    QByteArray picture;
    unsigned pitches[3] = {0, 0, 0};
    unsigned lines[3] = {0, 0, 0};
    int planes = 0;
    int width = 0;
    int height = 0;
    QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::Format_Invalid;
    std::atomic<bool> sizeAsked{false};
    std::atomic<int> visibleWidth{0};
    std::atomic<int> visibleHeight{0};
};

namespace {

constexpr int kAudioRate = 48000;
constexpr int kAudioChannels = 2;
// How long an ending application waits for players still being stopped.
constexpr int kExitWaitMs = 3000;

bool isWebAddress(const char *url)
{
    return url && (qstrnicmp(url, "http://", 7) == 0 || qstrnicmp(url, "https://", 8) == 0);
}

// Players that went, stopped and released each on a thread of its own (one
// waiting on a silent server must not hold up the others). Never destroyed:
// a release may still run while the process ends.
class Releases
{
public:
    static Releases &instance()
    {
        static Releases *releases = new Releases;
        return *releases;
    }

    void run(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_pending;
        }
        std::thread([this, job = std::move(job)]() mutable {
            job();
            job = nullptr; // what it held goes before it counts as done
            std::lock_guard<std::mutex> g(m_lock);
            --m_pending;
            m_done.notify_all();
        }).detach();
    }

    bool wait(int timeoutMs)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_done.wait_for(g, std::chrono::milliseconds(qMax(0, timeoutMs)), [this] { return m_pending == 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    int m_pending = 0;
};

void waitAtExit() { Releases::instance().wait(kExitWaitMs); }

// The application ends once the players that went are released (or the bound
// has passed: a server that never answers must not keep it from ending).
void waitForReleasesAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(waitAtExit);
        else
            std::atexit(waitAtExit);
    });
}

// libVLC's log stays silent (it names stream addresses). It is also the one
// place that tells which address libVLC is about to open: libVLC follows any
// redirect, to file: too, and a stream must stay on http and https.
void watchLog(void *shared, int, const libvlc_log_t *, const char *fmt, va_list args)
{
    if (!fmt || std::strcmp(fmt, "creating access: %s") != 0)
        return;
    va_list copy;
    va_copy(copy, args);
    const char *url = va_arg(copy, const char *);
    va_end(copy);
    if (!isWebAddress(url))
        static_cast<VlcShared *>(shared)->refuse();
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
    libvlc_MediaPlayerVout,
};

unsigned alignUp(unsigned v, unsigned a) { return (v + a - 1) / a * a; }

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

QList<VlcTrack> readTracks(libvlc_track_description_t *list)
{
    QList<VlcTrack> out;
    for (libvlc_track_description_t *t = list; t; t = t->p_next)
        out << VlcTrack{t->i_id, QString::fromUtf8(t->psz_name ? t->psz_name : "")};
    if (list)
        libvlc_track_description_list_release(list);
    return out;
}

QString nameOf(const QList<VlcTrack> &tracks, int id)
{
    for (const VlcTrack &t : tracks)
        if (t.id == id)
            return t.name;
    return {};
}

} // namespace

// On the thread that opens the address: the load it belongs to fails once,
// and nothing of it is shown.
void VlcShared::refuse()
{
    const LoadToken token = current.load();
    if (token == 0 || refused.exchange(token) == token)
        return;
    QMutexLocker g(&lock);
    if (LibVlcEngine *e = engine)
        QMetaObject::invokeMethod(e, [e, token] { e->onRefused(token); }, Qt::QueuedConnection);
}

void VlcPlayerLink::onEvent(int type)
{
    QMutexLocker g(&shared->lock);
    LibVlcEngine *e = engine();
    if (!e)
        return;
    // Queued to the engine: dropped by Qt if the engine is gone by then.
    QMetaObject::invokeMethod(e, [e, type, t = token] { e->onEvent(type, t); }, Qt::QueuedConnection);
}

void VlcPlayerLink::playAudio(const qint16 *samples, int count)
{
    QMutexLocker g(&shared->lock);
    if (engine() && shared->audioTap)
        shared->audioTap(samples, count, kAudioChannels, kAudioRate);
}

QStringList LibVlcEngine::baseArgs()
{
    // Pictures are copied out of memory into the video sink, so decoding on
    // the graphics card would only add a copy back (and probing it costs time).
    // --quiet also keeps the decoders' own library (libavcodec) from writing to stderr.
    return {QStringLiteral("--no-xlib"), QStringLiteral("--intf=dummy"), QStringLiteral("--no-video-title-show"),
            QStringLiteral("--avcodec-hw=none"), QStringLiteral("--quiet")};
}

libvlc_instance_t *LibVlcEngine::newInstance(const QStringList &args)
{
    QList<QByteArray> storage;
    for (const QString &a : args + baseArgs())
        storage << a.toUtf8();
    std::vector<const char *> argv;
    for (const QByteArray &a : storage)
        argv.push_back(a.constData());
    return libvlc_new(int(argv.size()), argv.data());
}

LibVlcEngine::LibVlcEngine(const QStringList &args, QObject *parent, AudioTap audioTap, Chroma chroma)
    : VlcEngine(parent), m_shared(std::make_shared<VlcShared>()), m_frames(this), m_chroma(chroma)
{
    m_shared->engine = this;
    m_shared->audioTap = std::move(audioTap);
    waitForReleasesAtExit();
    m_instance = newInstance(args);
    if (m_instance)
        libvlc_log_set(m_instance, watchLog, m_shared.get());
}

LibVlcEngine::~LibVlcEngine()
{
    {
        QMutexLocker g(&m_shared->lock);
        m_shared->engine = nullptr;
        if (m_link)
            m_link->retired = true;
    }
    m_shared->current = 0;
    if (!m_link && !m_instance)
        return;
    // The instance goes after its player; the log keeps its state until then.
    Releases::instance().run([link = std::move(m_link), shared = m_shared, instance = m_instance] {
        if (link) {
            libvlc_media_player_stop(link->player);
            libvlc_media_player_release(link->player);
        }
        if (instance)
            libvlc_release(instance);
    });
}

bool LibVlcEngine::waitForReleases(int timeoutMs) { return Releases::instance().wait(timeoutMs); }

libvlc_media_player_t *LibVlcEngine::player() const { return m_link ? m_link->player : nullptr; }

bool LibVlcEngine::newPlayer(LoadToken token)
{
    libvlc_media_player_t *player = libvlc_media_player_new(m_instance);
    if (!player)
        return false;
    auto link = std::make_shared<VlcPlayerLink>();
    link->shared = m_shared;
    link->player = player;
    link->token = token;
    link->chroma = m_chroma;
    void *opaque = link.get();
    libvlc_video_set_format_callbacks(player, videoSetup, videoCleanup);
    libvlc_video_set_callbacks(player, videoLock, videoUnlock, videoDisplay, opaque);
    if (m_shared->audioTap) {
        libvlc_audio_set_callbacks(player, audioPlay, nullptr, nullptr, nullptr, nullptr, opaque);
        libvlc_audio_set_format(player, "S16N", kAudioRate, kAudioChannels);
    }
    libvlc_event_manager_t *em = libvlc_media_player_event_manager(player);
    for (libvlc_event_e e : kEvents)
        libvlc_event_attach(em, e, playerEvent, opaque);
    if (m_volume >= 0)
        libvlc_audio_set_volume(player, m_volume);
    const QByteArray aspect = m_aspect ? m_aspect->toLatin1() : QByteArray();
    libvlc_video_set_aspect_ratio(player, m_aspect ? aspect.constData() : nullptr);
    const QByteArray crop = m_crop ? m_crop->toLatin1() : QByteArray();
    libvlc_video_set_crop_geometry(player, m_crop ? crop.constData() : nullptr);
    m_link = std::move(link);
    return true;
}

void LibVlcEngine::retirePlayer()
{
    if (!m_link)
        return;
    {
        QMutexLocker g(&m_shared->lock);
        m_link->retired = true;
    }
    // What its input still writes to the log speaks of no load.
    m_shared->current = 0;
    Releases::instance().run([link = std::move(m_link)] {
        libvlc_media_player_stop(link->player);
        libvlc_media_player_release(link->player);
    });
}

LoadToken LibVlcEngine::open(const QUrl &url, const VlcMediaOptions &options)
{
    const LoadToken token = ++m_nextToken;
    m_token = token;
    m_audioChoice.clear();
    m_subChoice.clear();
    m_subsOff = false;
    // The item that went keeps its player; this one gets a player of its own.
    retirePlayer();
    m_frames.clear();
    const QByteArray address = url.toEncoded();
    if (!m_instance || !isWebAddress(address.constData())) {
        m_shared->refused = token;
        QMetaObject::invokeMethod(this, [this, token] { onRefused(token); }, Qt::QueuedConnection);
        return token;
    }
    libvlc_media_t *media = libvlc_media_new_location(m_instance, address.constData());
    if (!media)
        return token;
    QList<QByteArray> opts;
    opts << ":network-caching=" + QByteArray::number(qBound(0, options.networkCachingMs, 600000));
    if (!options.userAgent.isEmpty())
        opts << ":http-user-agent=" + options.userAgent;
    opts << (options.httpReconnect ? QByteArray(":http-reconnect") : QByteArray(":no-http-reconnect"));
    if (options.startTime && std::isfinite(*options.startTime) && *options.startTime > 0)
        opts << ":start-time=" + QByteArray::number(qMin(*options.startTime, 2147483.0), 'f', 2);
    if (options.audioTrack && *options.audioTrack >= 0)
        opts << ":audio-track=" + QByteArray::number(*options.audioTrack);
    for (const QByteArray &o : opts)
        libvlc_media_add_option(media, o.constData());
    if (!newPlayer(token)) {
        libvlc_media_release(media);
        return token;
    }
    libvlc_media_player_set_media(m_link->player, media);
    libvlc_media_release(media);
    m_shared->current = token;
    libvlc_media_player_play(m_link->player);
    return token;
}

void LibVlcEngine::play()
{
    if (libvlc_media_player_t *p = player())
        libvlc_media_player_play(p);
}

void LibVlcEngine::pause()
{
    if (libvlc_media_player_t *p = player())
        libvlc_media_player_set_pause(p, 1);
}

void LibVlcEngine::stop()
{
    retirePlayer();
    m_frames.clear(); // no picture of the item that went
}

VlcEngine::State LibVlcEngine::state() const
{
    if (!m_instance || (m_token != 0 && m_shared->refused == m_token))
        return State::Error;
    libvlc_media_player_t *p = player();
    if (!p)
        return State::Stopped;
    switch (libvlc_media_player_get_state(p)) {
    case libvlc_Opening: return State::Opening;
    case libvlc_Buffering: return State::Buffering;
    case libvlc_Playing: return State::Playing;
    case libvlc_Paused: return State::Paused;
    case libvlc_Stopped: return State::Stopped;
    case libvlc_Ended: return State::Ended;
    case libvlc_Error: return State::Error;
    default: return State::Idle;
    }
}

bool LibVlcEngine::isPlaying() const
{
    libvlc_media_player_t *p = player();
    return p && libvlc_media_player_is_playing(p);
}

qint64 LibVlcEngine::timeMs() const
{
    libvlc_media_player_t *p = player();
    return p ? qMax<qint64>(0, libvlc_media_player_get_time(p)) : 0;
}

qint64 LibVlcEngine::lengthMs() const
{
    // The player's own length: asking the media would retain it every time.
    libvlc_media_player_t *p = player();
    return p ? libvlc_media_player_get_length(p) : 0;
}

void LibVlcEngine::setTimeMs(qint64 ms)
{
    if (libvlc_media_player_t *p = player())
        libvlc_media_player_set_time(p, qBound(qint64(0), ms, qint64(std::numeric_limits<qint32>::max())));
}

bool LibVlcEngine::hasAudioOutput() const
{
    libvlc_media_player_t *p = player();
    return p && libvlc_audio_get_volume(p) >= 0;
}

void LibVlcEngine::setVolume(int percent)
{
    m_volume = qBound(0, percent, 100);
    if (libvlc_media_player_t *p = player())
        libvlc_audio_set_volume(p, m_volume);
}

QList<VlcTrack> LibVlcEngine::audioTracks() const
{
    libvlc_media_player_t *p = player();
    return p ? readTracks(libvlc_audio_get_track_description(p)) : QList<VlcTrack>();
}

int LibVlcEngine::audioTrack() const
{
    libvlc_media_player_t *p = player();
    return p ? libvlc_audio_get_track(p) : -1;
}

void LibVlcEngine::setAudioTrack(int id)
{
    libvlc_media_player_t *p = player();
    if (!p)
        return;
    m_audioChoice = nameOf(audioTracks(), id);
    libvlc_audio_set_track(p, id);
}

QList<VlcTrack> LibVlcEngine::subtitleTracks() const
{
    libvlc_media_player_t *p = player();
    return p ? readTracks(libvlc_video_get_spu_description(p)) : QList<VlcTrack>();
}

int LibVlcEngine::subtitleTrack() const
{
    libvlc_media_player_t *p = player();
    return p ? libvlc_video_get_spu(p) : -1;
}

void LibVlcEngine::setSubtitleTrack(int id)
{
    libvlc_media_player_t *p = player();
    if (!p)
        return;
    m_subsOff = id < 0;
    m_subChoice = id < 0 ? QString() : nameOf(subtitleTracks(), id);
    libvlc_video_set_spu(p, id);
}

void LibVlcEngine::setAspectRatio(const std::optional<QString> &ratio)
{
    m_aspect = ratio;
    const QByteArray text = ratio ? ratio->toLatin1() : QByteArray();
    if (libvlc_media_player_t *p = player())
        libvlc_video_set_aspect_ratio(p, ratio ? text.constData() : nullptr);
}

void LibVlcEngine::setCropGeometry(const std::optional<QString> &geometry)
{
    m_crop = geometry;
    const QByteArray text = geometry ? geometry->toLatin1() : QByteArray();
    if (libvlc_media_player_t *p = player())
        libvlc_video_set_crop_geometry(p, geometry ? text.constData() : nullptr);
}

bool LibVlcEngine::setTextStyle(int, int)
{
    // libVLC 3 reads the text renderer's size and colour only when a player is made.
    return false;
}

void LibVlcEngine::setVideoSink(QVideoSink *sink)
{
    m_frames.setSink(sink);
}

void LibVlcEngine::onEvent(int type, LoadToken token)
{
    // Only the current load's player speaks; a refused load has said its last.
    if (!m_link || m_link->token != token || m_shared->refused == token)
        return;
    switch (type) {
    case libvlc_MediaPlayerTimeChanged:
        readVisibleSize(token);
        emit timeChanged(token);
        break;
    case libvlc_MediaPlayerESAdded:
        restoreChoices();
        emit trackAdded(token);
        break;
    case libvlc_MediaPlayerVout:
        readVisibleSize(token);
        break;
    default:
        if (type == libvlc_MediaPlayerPlaying)
            readVisibleSize(token);
        emit stateChanged(token);
        break;
    }
}

void LibVlcEngine::onRefused(LoadToken token)
{
    if (token != m_token)
        return;
    // Nothing more of it plays, and it fails once: the events still on their
    // way from its player are dropped.
    retirePlayer();
    m_frames.clear();
    emit stateChanged(token);
}

void LibVlcEngine::readVisibleSize(LoadToken token)
{
    if (!m_link || m_link->token != token)
        return;
    VlcPlayerLink &link = *m_link;
    link.sizeAsked = false;
    if (link.visibleHeight > 0)
        return;
    unsigned w = 0, h = 0;
    if (libvlc_video_get_size(link.player, 0, &w, &h) == 0 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
        link.visibleWidth = int(w);
        link.visibleHeight = int(h);
    }
}

// HLS renumbers its tracks when the audio changes: the track chosen by hand
// is found again by its name.
void LibVlcEngine::restoreChoices()
{
    libvlc_media_player_t *p = player();
    if (!p)
        return;
    if (!m_audioChoice.isEmpty()) {
        const QList<VlcTrack> tracks = audioTracks();
        if (nameOf(tracks, audioTrack()) != m_audioChoice)
            for (const VlcTrack &t : tracks)
                if (t.id >= 0 && t.name == m_audioChoice) {
                    libvlc_audio_set_track(p, t.id);
                    break;
                }
    }
    if (m_subsOff) {
        if (subtitleTrack() >= 0)
            libvlc_video_set_spu(p, -1);
    } else if (!m_subChoice.isEmpty()) {
        const QList<VlcTrack> tracks = subtitleTracks();
        if (nameOf(tracks, subtitleTrack()) != m_subChoice)
            for (const VlcTrack &t : tracks)
                if (t.id >= 0 && t.name == m_subChoice) {
                    libvlc_video_set_spu(p, t.id);
                    break;
                }
    }
}

unsigned VlcPlayerLink::setupVideo(char *chromaName, unsigned *w, unsigned *h, unsigned *outPitches, unsigned *outLines)
{
    const QByteArray source(chromaName, 4);
    const bool planar420 = source == "I420" || source == "J420" || source == "YV12" || source == "NV12";
    const bool i420 = chroma == LibVlcEngine::Chroma::I420 || (chroma == LibVlcEngine::Chroma::Auto && planar420);
    const unsigned cw = qBound(1u, *w, 16384u);
    const unsigned ch = qBound(1u, *h, 16384u);
    *w = cw;
    *h = ch;
    std::memcpy(chromaName, i420 ? "I420" : "RV32", 4);
    std::memset(pitches, 0, sizeof pitches);
    std::memset(lines, 0, sizeof lines);
    if (i420) {
        planes = 3;
        pitches[0] = alignUp(cw, 32);
        lines[0] = alignUp(ch, 2);
        pitches[1] = pitches[2] = alignUp((cw + 1) / 2, 32);
        lines[1] = lines[2] = lines[0] / 2;
        format = QVideoFrameFormat::Format_YUV420P;
    } else {
        planes = 1;
        pitches[0] = cw * 4;
        lines[0] = ch;
        format = QVideoFrameFormat::Format_BGRX8888;
    }
    qsizetype total = 0;
    for (int p = 0; p < planes; ++p) {
        outPitches[p] = pitches[p];
        outLines[p] = lines[p];
        total += qsizetype(pitches[p]) * lines[p];
    }
    picture = QByteArray(total + 64, Qt::Uninitialized);
    width = int(cw);
    height = int(ch);
    return 1;
}

void *VlcPlayerLink::lockVideo(void **out)
{
    char *p = picture.data();
    for (int i = 0; i < planes; ++i) {
        out[i] = p;
        p += qsizetype(pitches[i]) * lines[i];
    }
    return nullptr;
}

void VlcPlayerLink::displayVideo()
{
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
    const uchar *p = reinterpret_cast<const uchar *>(picture.constData());
    for (int i = 0; i < planes; ++i) {
        framePlanes[i] = {p, int(pitches[i])};
        p += qsizetype(pitches[i]) * lines[i];
    }
    const QVideoFrame frame = copyFrame(QVideoFrameFormat(QSize(w, h), format), framePlanes, planes);
    if (!frame.isValid())
        return;
    QMutexLocker g(&shared->lock);
    // A frame of a load that was refused meanwhile, or of a player that went, stays here.
    if (LibVlcEngine *e = engine(); e && shared->refused != token)
        e->m_frames.push(frame);
}
