#include "libvlcengine.h"
#include "soundless.h"
#include "vlcpicture.h"
#include "vlcplayerlink.h"
#include "vlcreleases.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <limits>
#include <vector>
#include <vlc/vlc.h>

namespace {

// The libVLC series whose log the address guard reads.
constexpr char kGuardedVersion[] = "3.0.";

// How long an ending application waits for players still being stopped.
constexpr int kExitWaitMs = 3000;

// The server of a stream address: its host and port.
QByteArray serverOf(const QUrl &url)
{
    return url.host().toLower().toUtf8() + ':'
           + QByteArray::number(url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

void waitAtExit() { VlcReleases::instance().wait(kExitWaitMs); }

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
    // The address guard was made for what libVLC 3.0 writes to its log.
    const char *version = libvlc_get_version();
    if (!version || std::strncmp(version, kGuardedVersion, std::strlen(kGuardedVersion)) != 0)
        VlcShared::guardWentBlind(qPrintable(QStringLiteral("libVLC %1 is not the version the address guard was made for (%2x)")
                                                 .arg(QString::fromUtf8(version ? version : "?"), QLatin1String(kGuardedVersion))));
    m_instance = newInstance(args);
    if (m_instance)
        libvlc_log_set(m_instance, VlcShared::watchLog, m_shared.get());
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
    m_shared->setCurrentLink(nullptr);
    if (!m_link && !m_instance)
        return;
    // The instance goes after its player; the log keeps its state until then.
    const QByteArray server = m_link ? m_link->server : QByteArray();
    std::shared_ptr<VlcPlayerLink> link = std::move(m_link);
    std::function<void()> abandon;
    if (link)
        abandon = [link] { link->closeHeldConnections(); };
    VlcReleases::instance().run([link, shared = m_shared, instance = m_instance] {
        if (link) {
            link->claimThisThread();
            libvlc_media_player_stop(link->player);
            libvlc_media_player_release(link->player);
        }
        if (instance)
            libvlc_release(instance);
    }, server, std::move(abandon));
}

bool LibVlcEngine::waitForReleases(int timeoutMs) { return VlcReleases::instance().wait(timeoutMs); }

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
    link->serial = ++m_playerSerial;
    link->chroma = m_chroma;
    if (!m_shared->audioTap && Soundless::known())
        libvlc_audio_output_set(player, "adummy");
    link->attach();
    if (m_volume >= 0)
        libvlc_audio_set_volume(player, m_volume);
    const QByteArray aspect = m_aspect ? m_aspect->toLatin1() : QByteArray();
    libvlc_video_set_aspect_ratio(player, m_aspect ? aspect.constData() : nullptr);
    const QByteArray crop = m_crop ? m_crop->toLatin1() : QByteArray();
    libvlc_video_set_crop_geometry(player, m_crop ? crop.constData() : nullptr);
    m_link = std::move(link);
    m_time = {};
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
    m_shared->setCurrentLink(nullptr);
    const QByteArray server = m_link->server;
    std::shared_ptr<VlcPlayerLink> link = std::move(m_link);
    VlcReleases::instance().run([link] {
        link->claimThisThread(); // what the stop writes to the log is of this player
        libvlc_media_player_stop(link->player);
        libvlc_media_player_release(link->player);
    }, server, [link] { link->closeHeldConnections(); });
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
    m_waiting.reset();
    m_address = url.toEncoded();
    m_options = options;
    if (!m_instance || VlcShared::guardIsBlind() || !isWebAddress(m_address.constData())) {
        m_shared->refused = token;
        QMetaObject::invokeMethod(this, [this, token] { onRefused(token); }, Qt::QueuedConnection);
        return token;
    }
    m_waiting = Waiting{url, options, token};
    startWaiting();
    return token;
}

void LibVlcEngine::startWaiting()
{
    if (!m_waiting)
        return;
    const QByteArray server = serverOf(m_waiting->url);
    if (server == m_awaitedServer)
        return; // a release of that server will say when it has room
    // Called on a release's thread: back to this engine, if it is still there.
    auto ready = [shared = m_shared, server] {
        QMutexLocker g(&shared->lock);
        if (LibVlcEngine *e = shared->engine)
            QMetaObject::invokeMethod(e, [e, server] {
                if (e->m_awaitedServer == server)
                    e->m_awaitedServer.clear();
                e->startWaiting();
            }, Qt::QueuedConnection);
    };
    if (!VlcReleases::instance().roomFor(server, ready)) {
        m_awaitedServer = server;
        return;
    }
    const Waiting w = std::move(*m_waiting);
    m_waiting.reset();
    start(w.options, w.token, server);
}

void LibVlcEngine::start(const VlcMediaOptions &options, LoadToken token, const QByteArray &server)
{
    if (!startPlayer(token, options, server))
        failSoon(token);
}

bool LibVlcEngine::startPlayer(LoadToken token, const VlcMediaOptions &options, const QByteArray &server)
{
    libvlc_media_t *media = libvlc_media_new_location(m_instance, m_address.constData());
    if (!media)
        return false;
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
        return false;
    }
    m_link->server = server;
    const QUrl url = QUrl::fromEncoded(m_address);
    m_link->port = quint16(url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
    libvlc_media_player_set_media(m_link->player, media);
    libvlc_media_release(media);
    m_shared->current = token;
    m_shared->setCurrentLink(m_link);
    if (libvlc_media_player_play(m_link->player) != 0) {
        retirePlayer();
        return false;
    }
    return true;
}

// Without a media or a player nothing will ever report on the load: it fails
// now rather than when the caller stops waiting.
void LibVlcEngine::failSoon(LoadToken token)
{
    m_failed = token;
    QMetaObject::invokeMethod(
        this,
        [this, token] {
            if (token == m_token)
                emit stateChanged(token);
        },
        Qt::QueuedConnection);
}

void LibVlcEngine::restartAt(qint64 ms)
{
    const LoadToken token = m_link->token;
    retirePlayer();
    VlcMediaOptions options = m_options;
    options.startTime.reset();
    if (ms > 0)
        options.startTime = double(ms) / 1000;
    // Started as any load is (its server may hold too many players that
    // went), and an input that ends before it plays is a failure here too.
    m_waiting = Waiting{QUrl::fromEncoded(m_address), options, token};
    startWaiting();
}

void LibVlcEngine::onPlayer(std::function<void(libvlc_media_player_t *)> call)
{
    libvlc_media_player_t *p = player();
    if (!p)
        return;
    // Held until the call has run: the player may be retired meanwhile. Its
    // release may then be the last, and what libVLC logs while it ends goes
    // to the shared state, which is held as long.
    libvlc_media_player_retain(p);
    m_calls.post([p, shared = m_shared, call = std::move(call)] {
        call(p);
        libvlc_media_player_release(p);
    });
}

void LibVlcEngine::play()
{
    onPlayer([](libvlc_media_player_t *p) { libvlc_media_player_play(p); });
}

void LibVlcEngine::pause()
{
    onPlayer([](libvlc_media_player_t *p) { libvlc_media_player_set_pause(p, 1); });
}

void LibVlcEngine::stop()
{
    m_waiting.reset();
    retirePlayer();
    m_frames.clear(); // no picture of the item that went
}

VlcEngine::State LibVlcEngine::state() const
{
    if (!m_instance || (m_token != 0 && (m_shared->refused == m_token || m_failed == m_token)))
        return State::Error;
    if (m_waiting)
        return State::Opening;
    libvlc_media_player_t *p = player();
    if (!p)
        return State::Stopped;
    // libVLC reports an error and moves on to stopped or ended at once: by the
    // time the error is handled the player no longer says so.
    if (m_link->failed)
        return State::Error;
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

// libVLC's time of a live HLS falls back at a discontinuity (where the
// server's clip starts over, a new encoder) and then reads 0 for minutes while
// the stream plays on; met while the stream starts, it reads 0 from the first
// picture. When libVLC's time falls (not by a seek), or stays at 0 for a
// second of pictures, the time goes on with the pictures shown, at the pace
// libVLC's own time had kept with them, until libVLC's time moves again.
qint64 LibVlcEngine::timeMs() const
{
    constexpr quint64 StillPictures = 25; // about a second
    libvlc_media_player_t *p = player();
    if (!p)
        return 0;
    TimeLine &t = m_time;
    if (t.sought >= 0) {
        if (m_link->seeksPending > 0)
            return t.sought;
        t.sought = -1;
    }
    const qint64 raw = qMax<qint64>(0, libvlc_media_player_get_time(p));
    const quint64 shown = m_link->shown.load();
    if (t.lastRaw < 0) {
        // The first reading since the start or a seek is the time.
        t.lastRaw = t.paceRaw = raw;
        t.lastShown = t.paceShown = shown;
        t.reported = qMax(t.reported, t.offset + raw);
        return t.reported;
    }
    if (!t.carried && raw > t.lastRaw) {
        t.lastRaw = raw;
        t.lastShown = shown;
        t.reported = qMax(t.reported, t.offset + raw);
        return t.reported;
    }
    // Small steps back are libVLC's own interpolation; a fall of a second is
    // not, nor a time that stays at 0 for a second of pictures.
    if (!t.carried && (raw < t.lastRaw - 1000 || (t.lastRaw == 0 && shown - t.lastShown >= StillPictures))) {
        t.carried = true;
        t.carriedFrom = t.offset + t.lastRaw;
        t.carriedShown = t.lastShown;
        t.stuckAt = raw;
        const quint64 pictures = t.lastShown - t.paceShown;
        const double pace = pictures >= 10 && t.lastRaw > t.paceRaw ? double(t.lastRaw - t.paceRaw) / double(pictures) : 40.0;
        t.msPerPicture = qBound(5.0, pace, 200.0);
    }
    if (!t.carried)
        return t.reported;
    const qint64 carried = qint64(qMin(double(t.carriedFrom) + double(shown - t.carriedShown) * t.msPerPicture, 9.0e15));
    if (raw > t.stuckAt) { // libVLC's time moves again: it goes on from here
        t.carried = false;
        t.offset = carried - raw;
        t.lastRaw = t.paceRaw = raw;
        t.lastShown = t.paceShown = shown;
    }
    t.reported = qMax(t.reported, carried);
    return t.reported;
}

qint64 LibVlcEngine::lengthMs() const
{
    // The player's own length: asking the media would retain it every time.
    libvlc_media_player_t *p = player();
    return p ? libvlc_media_player_get_length(p) : 0;
}

void LibVlcEngine::setTimeMs(qint64 ms)
{
    libvlc_media_player_t *p = player();
    if (!p)
        return;
    m_time = {};
    ms = qBound(qint64(0), ms, qint64(std::numeric_limits<qint32>::max()));
    // An ended player keeps its last picture and ignores a new time.
    if (libvlc_media_player_get_state(p) == libvlc_Ended && !m_link->failed)
        restartAt(ms);
    else {
        // Until libVLC has the seek, its time is still the one before it:
        // the time sought stands for it.
        m_time.sought = ms;
        ++m_link->seeksPending;
        onPlayer([ms, link = m_link](libvlc_media_player_t *pl) {
            libvlc_media_player_set_time(pl, ms);
            --link->seeksPending;
        });
    }
}

bool LibVlcEngine::refusedForSession() const
{
    return VlcShared::guardIsBlind();
}

quint64 LibVlcEngine::progressMark() const
{
    libvlc_media_player_t *p = player();
    if (!p)
        return 0;
    quint64 mark = quint64(qMax<qint64>(0, libvlc_media_player_get_time(p)));
    if (libvlc_media_t *media = libvlc_media_player_get_media(p)) {
        libvlc_media_stats_t stats;
        if (libvlc_media_get_stats(media, &stats))
            mark += quint64(qMax(0, stats.i_decoded_video)) + quint64(qMax(0, stats.i_decoded_audio));
        libvlc_media_release(media);
    }
    return mark;
}

void LibVlcEngine::goSoundless()
{
    // Taken by the running player at once: it stops asking for a device.
    if (libvlc_media_player_t *p = player(); p && !m_shared->audioTap)
        libvlc_audio_output_set(p, "adummy");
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

void LibVlcEngine::setVideoSink(QObject *sink)
{
    m_frames.setSink(qobject_cast<QVideoSink *>(sink));
}

void LibVlcEngine::onEvent(int type, LoadToken token, quint64 serial)
{
    // Only the current load's current player speaks (what the player before
    // it said on its way out is not of this one); a refused load has said its last.
    if (!m_link || m_link->token != token || m_link->serial != serial || m_shared->refused == token)
        return;
    switch (type) {
    case libvlc_MediaPlayerTimeChanged:
        m_link->played = true;
        readVisibleSize(token);
        emit timeChanged(token);
        break;
    case libvlc_MediaPlayerESAdded:
        restoreChoices();
        emit trackAdded(token);
        break;
    case libvlc_MediaPlayerESSelected:
        // libVLC picks a track of its own too (a forced subtitle), also
        // after a choice was made.
        restoreChoices();
        break;
    case libvlc_MediaPlayerVout:
        readVisibleSize(token);
        break;
    default:
        if (type == libvlc_MediaPlayerPlaying) {
            m_link->played = true;
            readVisibleSize(token);
        } else if (type == libvlc_MediaPlayerEncounteredError) {
            m_link->failed = true;
        } else if ((type == libvlc_MediaPlayerStopped || type == libvlc_MediaPlayerEndReached) && !m_link->played) {
            // An input that ends before it plays could not open the stream
            // (libVLC says no more than that for a refused connection).
            m_link->failed = true;
        }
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

void LibVlcEngine::onAnswerEnded(LoadToken token, quint64 serial)
{
    if (!m_link || m_link->token != token || m_link->serial != serial || m_link->played || m_link->failed)
        return;
    m_link->failed = true;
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
    if (libvlc_video_get_size(link.player, 0, &w, &h) == 0 && w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide) {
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

