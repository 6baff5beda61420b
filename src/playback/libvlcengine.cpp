#include "libvlcengine.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <limits>
#include <vlc/vlc.h>

namespace {

constexpr int kAudioRate = 48000;
constexpr int kAudioChannels = 2;

bool isWebAddress(const char *url)
{
    return url && (qstrnicmp(url, "http://", 7) == 0 || qstrnicmp(url, "https://", 8) == 0);
}

// libVLC's log stays silent (it names stream addresses). It is also the one
// place that tells which address libVLC is about to open: libVLC follows any
// redirect, to file: too, and a stream must stay on http and https.
void watchLog(void *engine, int, const libvlc_log_t *, const char *fmt, va_list args)
{
    if (!fmt || std::strcmp(fmt, "creating access: %s") != 0)
        return;
    va_list copy;
    va_copy(copy, args);
    const char *url = va_arg(copy, const char *);
    va_end(copy);
    if (!isWebAddress(url))
        static_cast<LibVlcEngine *>(engine)->refuseAddress();
}

unsigned videoSetup(void **opaque, char *chroma, unsigned *w, unsigned *h, unsigned *pitches, unsigned *lines)
{
    return static_cast<LibVlcEngine *>(*opaque)->setupVideo(chroma, w, h, pitches, lines);
}
void *videoLock(void *opaque, void **planes) { return static_cast<LibVlcEngine *>(opaque)->lockVideo(planes); }
void videoUnlock(void *, void *, void *const *) {}
void videoDisplay(void *opaque, void *) { static_cast<LibVlcEngine *>(opaque)->displayVideo(); }
void videoCleanup(void *) {}

void audioPlay(void *tap, const void *samples, unsigned count, int64_t)
{
    (*static_cast<AudioTap *>(tap))(static_cast<const qint16 *>(samples), int(count), kAudioChannels, kAudioRate);
}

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

// Receives the player's events on libVLC's threads and hands each to the
// main thread with the token of the load that was current; it calls nothing
// of libVLC itself (libVLC holds its own locks while it reports).
class VLCBridge
{
public:
    explicit VLCBridge(LibVlcEngine *engine) : m_engine(engine) {}

    static void onEvent(const libvlc_event_t *event, void *self)
    {
        auto *bridge = static_cast<VLCBridge *>(self);
        LibVlcEngine *engine = bridge->m_engine;
        const LoadToken token = engine->m_token.load();
        const int type = event->type;
        // Queued to the engine: dropped by Qt if the engine is gone by then.
        QMetaObject::invokeMethod(engine, [engine, type, token] { engine->onEvent(type, token); },
                                  Qt::QueuedConnection);
    }

    void attach(libvlc_media_player_t *player)
    {
        libvlc_event_manager_t *em = libvlc_media_player_event_manager(player);
        for (libvlc_event_e e : kEvents)
            libvlc_event_attach(em, e, &VLCBridge::onEvent, this);
    }
    void detach(libvlc_media_player_t *player)
    {
        libvlc_event_manager_t *em = libvlc_media_player_event_manager(player);
        for (libvlc_event_e e : kEvents)
            libvlc_event_detach(em, e, &VLCBridge::onEvent, this);
    }

private:
    static constexpr libvlc_event_e kEvents[] = {
        libvlc_MediaPlayerOpening,   libvlc_MediaPlayerBuffering,       libvlc_MediaPlayerPlaying,
        libvlc_MediaPlayerPaused,    libvlc_MediaPlayerStopped,         libvlc_MediaPlayerEndReached,
        libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerTimeChanged, libvlc_MediaPlayerESAdded,
        libvlc_MediaPlayerVout,
    };
    LibVlcEngine *m_engine;
};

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
    : VlcEngine(parent), m_frames(this), m_audioTap(std::move(audioTap)), m_chroma(chroma)
{
    m_instance = newInstance(args);
    if (!m_instance)
        return;
    libvlc_log_set(m_instance, watchLog, this);
    m_player = libvlc_media_player_new(m_instance);
    if (!m_player)
        return;
    libvlc_video_set_format_callbacks(m_player, videoSetup, videoCleanup);
    libvlc_video_set_callbacks(m_player, videoLock, videoUnlock, videoDisplay, this);
    if (m_audioTap) {
        libvlc_audio_set_callbacks(m_player, audioPlay, nullptr, nullptr, nullptr, nullptr, &m_audioTap);
        libvlc_audio_set_format(m_player, "S16N", kAudioRate, kAudioChannels);
    }
    m_bridge = std::make_unique<VLCBridge>(this);
    m_bridge->attach(m_player);
}

LibVlcEngine::~LibVlcEngine()
{
    if (m_player) {
        m_bridge->detach(m_player);
        libvlc_media_player_stop(m_player);
        libvlc_media_player_release(m_player);
    }
    if (m_instance)
        libvlc_release(m_instance);
}

LoadToken LibVlcEngine::open(const QUrl &url, const VlcMediaOptions &options)
{
    const LoadToken token = ++m_nextToken;
    m_audioChoice.clear();
    m_subChoice.clear();
    m_subsOff = false;
    m_visibleWidth = 0;
    m_visibleHeight = 0;
    if (!m_player || !isWebAddress(url.toEncoded().constData())) {
        if (m_player)
            libvlc_media_player_stop(m_player);
        m_refused = true;
        m_token = token;
        QMetaObject::invokeMethod(this, [this, token] { emit stateChanged(token); }, Qt::QueuedConnection);
        return token;
    }
    libvlc_media_t *media = libvlc_media_new_location(m_instance, url.toEncoded().constData());
    if (!media) {
        m_token = token;
        return token;
    }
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
    libvlc_media_player_set_media(m_player, media);
    libvlc_media_release(media);
    m_refused = false; // the media that went has been stopped
    // Events of the media that went carry the old token; from here on, the new one.
    m_token = token;
    m_frames.clear();
    libvlc_media_player_play(m_player);
    return token;
}

void LibVlcEngine::play()
{
    if (m_player)
        libvlc_media_player_play(m_player);
}

void LibVlcEngine::pause()
{
    if (m_player)
        libvlc_media_player_set_pause(m_player, 1);
}

void LibVlcEngine::stop()
{
    if (m_player)
        libvlc_media_player_stop(m_player);
    m_frames.clear(); // no picture of the item that went
}

VlcEngine::State LibVlcEngine::state() const
{
    if (!m_player || m_refused)
        return State::Error;
    switch (libvlc_media_player_get_state(m_player)) {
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
    return m_player && libvlc_media_player_is_playing(m_player);
}

qint64 LibVlcEngine::timeMs() const
{
    return m_player ? qMax<qint64>(0, libvlc_media_player_get_time(m_player)) : 0;
}

qint64 LibVlcEngine::lengthMs() const
{
    // The player's own length: asking the media would retain it every time.
    return m_player ? libvlc_media_player_get_length(m_player) : 0;
}

void LibVlcEngine::setTimeMs(qint64 ms)
{
    if (m_player)
        libvlc_media_player_set_time(m_player, qBound(qint64(0), ms, qint64(std::numeric_limits<qint32>::max())));
}

bool LibVlcEngine::hasAudioOutput() const
{
    return m_player && libvlc_audio_get_volume(m_player) >= 0;
}

void LibVlcEngine::setVolume(int percent)
{
    if (m_player)
        libvlc_audio_set_volume(m_player, qBound(0, percent, 100));
}

QList<VlcTrack> LibVlcEngine::audioTracks() const
{
    return m_player ? readTracks(libvlc_audio_get_track_description(m_player)) : QList<VlcTrack>();
}

int LibVlcEngine::audioTrack() const
{
    return m_player ? libvlc_audio_get_track(m_player) : -1;
}

void LibVlcEngine::setAudioTrack(int id)
{
    if (!m_player)
        return;
    m_audioChoice = nameOf(audioTracks(), id);
    libvlc_audio_set_track(m_player, id);
}

QList<VlcTrack> LibVlcEngine::subtitleTracks() const
{
    return m_player ? readTracks(libvlc_video_get_spu_description(m_player)) : QList<VlcTrack>();
}

int LibVlcEngine::subtitleTrack() const
{
    return m_player ? libvlc_video_get_spu(m_player) : -1;
}

void LibVlcEngine::setSubtitleTrack(int id)
{
    if (!m_player)
        return;
    m_subsOff = id < 0;
    m_subChoice = id < 0 ? QString() : nameOf(subtitleTracks(), id);
    libvlc_video_set_spu(m_player, id);
}

void LibVlcEngine::setAspectRatio(const std::optional<QString> &ratio)
{
    if (!m_player)
        return;
    const QByteArray text = ratio ? ratio->toLatin1() : QByteArray();
    libvlc_video_set_aspect_ratio(m_player, ratio ? text.constData() : nullptr);
}

void LibVlcEngine::setCropGeometry(const std::optional<QString> &geometry)
{
    if (!m_player)
        return;
    const QByteArray text = geometry ? geometry->toLatin1() : QByteArray();
    libvlc_video_set_crop_geometry(m_player, geometry ? text.constData() : nullptr);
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
    switch (type) {
    case libvlc_MediaPlayerTimeChanged:
        readVisibleSize();
        emit timeChanged(token);
        break;
    case libvlc_MediaPlayerESAdded:
        restoreChoices();
        emit trackAdded(token);
        break;
    case libvlc_MediaPlayerVout:
        readVisibleSize();
        break;
    default:
        if (type == libvlc_MediaPlayerPlaying)
            readVisibleSize();
        emit stateChanged(token);
        break;
    }
}

void LibVlcEngine::readVisibleSize()
{
    m_sizeAsked = false;
    if (!m_player || m_visibleHeight > 0)
        return;
    unsigned w = 0, h = 0;
    if (libvlc_video_get_size(m_player, 0, &w, &h) == 0 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
        m_visibleWidth = int(w);
        m_visibleHeight = int(h);
    }
}

// HLS renumbers its tracks when the audio changes: the track chosen by hand
// is found again by its name.
void LibVlcEngine::restoreChoices()
{
    if (!m_player)
        return;
    if (!m_audioChoice.isEmpty()) {
        const QList<VlcTrack> tracks = audioTracks();
        if (nameOf(tracks, audioTrack()) != m_audioChoice)
            for (const VlcTrack &t : tracks)
                if (t.id >= 0 && t.name == m_audioChoice) {
                    libvlc_audio_set_track(m_player, t.id);
                    break;
                }
    }
    if (m_subsOff) {
        if (subtitleTrack() >= 0)
            libvlc_video_set_spu(m_player, -1);
    } else if (!m_subChoice.isEmpty()) {
        const QList<VlcTrack> tracks = subtitleTracks();
        if (nameOf(tracks, subtitleTrack()) != m_subChoice)
            for (const VlcTrack &t : tracks)
                if (t.id >= 0 && t.name == m_subChoice) {
                    libvlc_video_set_spu(m_player, t.id);
                    break;
                }
    }
}

unsigned LibVlcEngine::setupVideo(char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines)
{
    const QByteArray source(chroma, 4);
    const bool planar420 = source == "I420" || source == "J420" || source == "YV12" || source == "NV12";
    const bool i420 = m_chroma == Chroma::I420 || (m_chroma == Chroma::Auto && planar420);
    const unsigned w = qBound(1u, *width, 16384u);
    const unsigned h = qBound(1u, *height, 16384u);
    *width = w;
    *height = h;
    std::memcpy(chroma, i420 ? "I420" : "RV32", 4);
    std::memset(m_pitches, 0, sizeof m_pitches);
    std::memset(m_lines, 0, sizeof m_lines);
    if (i420) {
        m_planes = 3;
        m_pitches[0] = alignUp(w, 32);
        m_lines[0] = alignUp(h, 2);
        m_pitches[1] = m_pitches[2] = alignUp((w + 1) / 2, 32);
        m_lines[1] = m_lines[2] = m_lines[0] / 2;
        m_format = QVideoFrameFormat::Format_YUV420P;
    } else {
        m_planes = 1;
        m_pitches[0] = w * 4;
        m_lines[0] = h;
        m_format = QVideoFrameFormat::Format_BGRX8888;
    }
    qsizetype total = 0;
    for (int p = 0; p < m_planes; ++p) {
        pitches[p] = m_pitches[p];
        lines[p] = m_lines[p];
        total += qsizetype(m_pitches[p]) * m_lines[p];
    }
    m_picture = QByteArray(total + 64, Qt::Uninitialized);
    m_width = int(w);
    m_height = int(h);
    return 1;
}

void *LibVlcEngine::lockVideo(void **planes)
{
    char *p = m_picture.data();
    for (int i = 0; i < m_planes; ++i) {
        planes[i] = p;
        p += qsizetype(m_pitches[i]) * m_lines[i];
    }
    return nullptr;
}

void LibVlcEngine::refuseAddress()
{
    // On the thread that opens the address: nothing of it is shown, and the
    // main thread reports the load as failed.
    if (m_refused.exchange(true))
        return;
    const LoadToken token = m_token.load();
    QMetaObject::invokeMethod(this, [this, token] { emit stateChanged(token); }, Qt::QueuedConnection);
}

void LibVlcEngine::displayVideo()
{
    if (m_refused)
        return;
    // Only the visible part of the padded picture goes on.
    int w = m_visibleWidth, h = m_visibleHeight;
    if (w <= 0 || h <= 0 || w > m_width || h > m_height) {
        // Not known yet: the main thread asks the player, and meanwhile the
        // padding is cut by guess (holding pictures back would delay the first one).
        if (!m_sizeAsked.exchange(true))
            QMetaObject::invokeMethod(this, &LibVlcEngine::readVisibleSize, Qt::QueuedConnection);
        w = m_width;
        h = likelyVisibleHeight(m_width, m_height);
    }
    FramePlane planes[3];
    const uchar *p = reinterpret_cast<const uchar *>(m_picture.constData());
    for (int i = 0; i < m_planes; ++i) {
        planes[i] = {p, int(m_pitches[i])};
        p += qsizetype(m_pitches[i]) * m_lines[i];
    }
    const QVideoFrame frame = copyFrame(QVideoFrameFormat(QSize(w, h), m_format), planes, m_planes);
    if (frame.isValid())
        m_frames.push(frame);
}
