#include "gstplatformengine.h"
#include "soundless.h"

#include "cuetext.h"
#include "gstagent.h"
#include "websourcesonly.h"

#include <QVideoFrameFormat>
#include <cmath>

#pragma push_macro("signals")
#undef signals
#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#pragma pop_macro("signals")


struct GstPlatformEngine::Shared
{
    QMutex lock;                      // held while a streaming thread calls into the engine
    GstPlatformEngine *engine = nullptr; // guarded by `lock`; null once the engine has gone
    AudioTap audioTap;
    StreamMeter meter;
    // The load the pipeline has been given (set on the command thread): what
    // comes from the streaming threads counts only while it is the engine's.
    std::atomic<LoadToken> streaming{0};
    // The engine's current load (set on the main thread), for the streaming threads.
    std::atomic<LoadToken> current{0};
    // Items dropped whose bus has not been emptied yet: their messages are not read.
    std::atomic<int> dropsPending{0};
};

namespace {

constexpr int kBusPollMs = 20;
constexpr int kTimeReportMs = 500;
// How far before its length a seek to the end of an item goes.
constexpr double kEndMarginSecs = 0.1;
// How long a playing item may stand still, with nothing coming in, before it
// has failed to play on. A server that sends the head of a segment and then
// holds the connection gets no buffering word out of playbin: the picture
// would stand still for as long as the server likes.
constexpr qint64 kStandStillMs = 10000;

qint64 monotonicMs()
{
    return qint64(g_get_monotonic_time() / 1000);
}

// playbin's flags: video, audio, text, soft volume (the rest stays off: no
// visualisation, no overlay drawn into the picture).
constexpr guint kFlags = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 4);

using Shared = GstPlatformEngine::Shared;

// The engine, locked, while it lives.
template<typename F>
void withEngine(gpointer shared, F f)
{
    auto *s = static_cast<Shared *>(shared);
    QMutexLocker lock(&s->lock);
    if (s->engine)
        f(s->engine);
}

GstFlowReturn onVideo(GstAppSink *sink, gpointer shared)
{
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (sample) {
        withEngine(shared, [sample](GstPlatformEngine *e) { e->onVideoSample(sample); });
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

// The picture the pipeline prerolled on, shown at once. Otherwise the sink
// hands it over only once playing and the clock has reached its time, which
// on a live stream comes most of a second after the preroll, and an item
// opened or sought while paused shows no picture at all.
GstFlowReturn onVideoPreroll(GstAppSink *sink, gpointer shared)
{
    GstSample *sample = gst_app_sink_pull_preroll(sink);
    if (sample) {
        withEngine(shared, [sample](GstPlatformEngine *e) { e->onVideoSample(sample); });
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

GstFlowReturn onText(GstAppSink *sink, gpointer shared)
{
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (sample) {
        withEngine(shared, [sample](GstPlatformEngine *e) { e->onTextSample(sample); });
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

GstFlowReturn onAudio(GstAppSink *sink, gpointer tap)
{
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstAudioInfo info;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_audio_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer
        && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const int channels = GST_AUDIO_INFO_CHANNELS(&info);
        if (channels > 0)
            (*static_cast<AudioTap *>(tap))(reinterpret_cast<const qint16 *>(map.data),
                                            int(map.size / (2 * size_t(channels))), channels,
                                            GST_AUDIO_INFO_RATE(&info));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void onSourceSetup(GstElement *, GstElement *source, gpointer shared)
{
    withEngine(shared, [source](GstPlatformEngine *e) { e->onElementAdded(source); });
}

void onDeepElementAdded(GstBin *, GstBin *, GstElement *element, gpointer shared)
{
    withEngine(shared, [element](GstPlatformEngine *e) { e->onElementAdded(element); });
}

bool isAutoAudioSink(GstObject *object)
{
    if (!object || !GST_IS_ELEMENT(object))
        return false;
    GstElementFactory *factory = gst_element_get_factory(GST_ELEMENT(object));
    return factory && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "autoaudiosink") == 0;
}

void onTextTagsChanged(GstElement *, gint, gpointer shared)
{
    withEngine(shared, [](GstPlatformEngine *e) { e->onTextTags(); });
}

QVideoFrameFormat::PixelFormat pixelFormat(GstVideoFormat f)
{
    switch (f) {
    case GST_VIDEO_FORMAT_I420: return QVideoFrameFormat::Format_YUV420P;
    case GST_VIDEO_FORMAT_NV12: return QVideoFrameFormat::Format_NV12;
    case GST_VIDEO_FORMAT_BGRx: return QVideoFrameFormat::Format_BGRX8888;
    default: return QVideoFrameFormat::Format_Invalid;
    }
}

QString tagText(const GstTagList *tags, const char *tag)
{
    gchar *value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value) || !value)
        return {};
    const QString out = QString::fromUtf8(value);
    g_free(value);
    return out;
}

// Tags of stream `index` of the given kind ("get-audio-tags", "get-text-tags").
QString languageOf(GstElement *playbin, const char *signal, int index, QString *title = nullptr)
{
    GstTagList *tags = nullptr;
    g_signal_emit_by_name(playbin, signal, index, &tags);
    QString code = tagText(tags, GST_TAG_LANGUAGE_CODE);
    if (title)
        *title = tagText(tags, GST_TAG_TITLE);
    if (tags)
        gst_tag_list_unref(tags);
    return code;
}

} // namespace

GstPlatformEngine::GstPlatformEngine(QObject *parent, AudioTap audioTap)
    : PlatformEngine(parent), m_frames(this), m_shared(std::make_shared<Shared>()), m_meter(m_shared->meter)
{
    m_shared->engine = this;
    m_shared->audioTap = std::move(audioTap);
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // A playlist may name a local file as a segment, a variant or a rendition:
    // nothing but http and https is read for a stream.
    readWebSourcesOnly();
    m_playbin = gst_element_factory_make("playbin", nullptr);
    m_videoSink = gst_element_factory_make("appsink", nullptr);
    m_textSink = gst_element_factory_make("appsink", nullptr);
    if (!m_playbin || !m_videoSink || !m_textSink) {
        for (GstElement *e : {m_playbin, m_videoSink, m_textSink})
            if (e)
                gst_object_unref(e);
        m_playbin = m_videoSink = m_textSink = nullptr;
        return;
    }

    GstCaps *videoCaps = gst_caps_from_string("video/x-raw,format=(string){I420,NV12,BGRx}");
    g_object_set(m_videoSink, "caps", videoCaps, "max-buffers", 2u, "drop", TRUE, "qos", TRUE, nullptr);
    gst_caps_unref(videoCaps);
    GstAppSinkCallbacks videoCalls{};
    videoCalls.new_sample = onVideo;
    videoCalls.new_preroll = onVideoPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(m_videoSink), &videoCalls, m_shared.get(), nullptr);

    // Text comes on time (sync) but never holds the pipeline back (async off):
    // a stream without subtitles would otherwise never finish prerolling.
    GstCaps *textCaps = gst_caps_from_string("text/x-raw");
    g_object_set(m_textSink, "caps", textCaps, "async", FALSE, "sync", TRUE, nullptr);
    gst_caps_unref(textCaps);
    GstAppSinkCallbacks textCalls{};
    textCalls.new_sample = onText;
    gst_app_sink_set_callbacks(GST_APP_SINK(m_textSink), &textCalls, m_shared.get(), nullptr);

    g_object_set(m_playbin, "video-sink", m_videoSink, "text-sink", m_textSink, "flags", kFlags, nullptr);
    if (m_shared->audioTap) {
        GstElement *bin = gst_parse_bin_from_description(
            "audioconvert ! audioresample ! appsink name=tap sync=true "
            "caps=audio/x-raw,format=S16LE,layout=interleaved",
            TRUE, nullptr);
        if (bin) {
            GstElement *tap = gst_bin_get_by_name(GST_BIN(bin), "tap");
            GstAppSinkCallbacks audioCalls{};
            audioCalls.new_sample = onAudio;
            gst_app_sink_set_callbacks(GST_APP_SINK(tap), &audioCalls, &m_shared->audioTap, nullptr);
            gst_object_unref(tap);
            g_object_set(m_playbin, "audio-sink", bin, nullptr);
        }
    }
    g_signal_connect(m_playbin, "source-setup", G_CALLBACK(onSourceSetup), m_shared.get());
    g_signal_connect(m_playbin, "deep-element-added", G_CALLBACK(onDeepElementAdded), m_shared.get());
    g_signal_connect(m_playbin, "text-tags-changed", G_CALLBACK(onTextTagsChanged), m_shared.get());

    m_busTimer.setInterval(kBusPollMs);
    connect(&m_busTimer, &QTimer::timeout, this, &GstPlatformEngine::pollBus);
    m_timeTimer.setInterval(kTimeReportMs);
    connect(&m_timeTimer, &QTimer::timeout, this, &GstPlatformEngine::reportTime);
}

GstPlatformEngine::~GstPlatformEngine()
{
    {
        // From here on the streaming threads reach nothing of this object.
        QMutexLocker g(&m_shared->lock);
        m_shared->engine = nullptr;
    }
    m_shared->streaming = 0;
    if (!m_playbin)
        return;
    // Taken down on the command thread, after what it was told before; what
    // its threads still use of the engine (the sound's tap, the meter's
    // probes) goes with the pipeline.
    m_commands.post([playbin = m_playbin, shared = m_shared] {
        gst_element_set_state(playbin, GST_STATE_NULL);
        g_signal_handlers_disconnect_by_data(playbin, shared.get());
        gst_object_unref(playbin);
    });
}

void GstPlatformEngine::onElementAdded(GstElement *element)
{
    // Every element that makes requests (the playlist's source, and the
    // downloaders of the segments) gets the application's user agent.
    setAgent(element, m_userAgent);
    m_meter.watch(element);
}

void GstPlatformEngine::onTextTags()
{
    // A text stream's tags (its language, its title) travel with its sparse
    // cues and may reach playbin only after the preroll, when the options
    // were read without them: a forced track would then be listed beside
    // the full one of its language. They are read again once the tags are in.
    // This runs on a streaming thread: the load is looked at on the engine's
    // own (a late call of an earlier load only reads the list once more).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_token && m_ready)
                emit tracksChanged(m_token);
        },
        Qt::QueuedConnection);
}

LoadToken GstPlatformEngine::open(const PlatformOpen &request)
{
    clear();
    const LoadToken token = ++m_nextToken;
    m_token = token;
    m_shared->current = token;
    // Streams come over http and https only (playbin would open file: as well).
    const QString scheme = request.url.scheme().toLower();
    if (!m_playbin || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QTimer::singleShot(0, this, [this, token] {
            if (m_token == token)
                emit statusChanged(token, Status::Failed);
        });
        return token;
    }
    m_userAgent = request.userAgent;
    useProcessAgent(m_userAgent);
    m_live = request.isLive;
    m_hasItem = true;
    m_ready = false;
    m_errored = false;
    m_buffering = false;
    m_wantPlaying = true;
    m_lastPosition = 0;
    m_selectedText = -1;
    m_audioChoice = -1;
    m_progressMark = 0;
    m_progressAtMs = 0;
    m_standingStill = false;
    m_atEnd = false;
    const double buffer = std::isfinite(request.forwardBufferSecs) ? qBound(0.0, request.forwardBufferSecs, 60.0) : 8.0;
    // Without a sound device each play would look for one again (and the
    // system's sound library would write again that there is none).
    const bool goSoundless = !m_shared->audioTap && !m_soundless && Soundless::known();
    if (goSoundless)
        m_soundless = true;
    setTimeControl(TimeControl::Waiting);
    // A file prerolls paused and plays once enough is in. Sent to playing at
    // once and paused again at the preroll for its buffering, its sinks would
    // drop what they had prerolled and wait for more, which a demuxer stuck
    // behind a full queue of another stream may never bring.
    const GstState state = m_live ? GST_STATE_PLAYING : GST_STATE_PAUSED;
    m_commands.post([playbin = m_playbin, shared = m_shared, uri = request.url.toEncoded(), buffer, token, state,
                     goSoundless] {
        if (goSoundless) {
            if (GstElement *sink = gst_element_factory_make("fakesink", nullptr)) {
                g_object_set(sink, "sync", TRUE, nullptr);
                g_object_set(playbin, "audio-sink", sink, nullptr);
            }
        }
        g_object_set(playbin, "uri", uri.constData(), "buffer-duration", gint64(buffer * GST_SECOND), nullptr);
        shared->streaming = token;
        gst_element_set_state(playbin, state);
    });
    m_busTimer.start();
    m_timeTimer.start();
    return token;
}

void GstPlatformEngine::clear()
{
    m_busTimer.stop();
    m_timeTimer.stop();
    ++m_cueSerial;
    {
        // A picture of the item being handed over (under the lock) is in
        // before the pictures are cleared below; none comes after.
        QMutexLocker g(&m_shared->lock);
        m_shared->streaming = 0;
        m_shared->current = 0;
    }
    if (m_playbin && m_hasItem) {
        // Messages of the item that went are not read, nor reported.
        ++m_shared->dropsPending;
        m_commands.post([playbin = m_playbin, shared = m_shared] {
            shared->streaming = 0;
            gst_element_set_state(playbin, GST_STATE_NULL);
            if (GstBus *bus = gst_element_get_bus(playbin)) {
                gst_bus_set_flushing(bus, TRUE);
                gst_bus_set_flushing(bus, FALSE);
                gst_object_unref(bus);
            }
            --shared->dropsPending;
        });
    }
    m_token = 0;
    m_meter.reset();
    m_frames.clear(); // no picture of the item that went
    m_hasItem = false;
    m_ready = false;
    m_wantPlaying = false;
    setTimeControl(TimeControl::Paused);
}

void GstPlatformEngine::play()
{
    if (!m_hasItem)
        return;
    m_wantPlaying = true;
    // A file still prerolling goes on once it has (see the preroll's end).
    if (!m_buffering && (m_ready || m_live))
        setState(GST_STATE_PLAYING);
    setTimeControl(m_ready && !m_buffering ? TimeControl::Playing : TimeControl::Waiting);
}

void GstPlatformEngine::pause()
{
    m_wantPlaying = false;
    if (!m_hasItem)
        return;
    setState(GST_STATE_PAUSED);
    setTimeControl(TimeControl::Paused);
}

void GstPlatformEngine::setState(int state)
{
    m_commands.post([playbin = m_playbin, state] { gst_element_set_state(playbin, GstState(state)); });
}

void GstPlatformEngine::seek(double secs, bool exact)
{
    if (!m_hasItem || !std::isfinite(secs))
        return;
    double target = qBound(0.0, secs, 1e9);
    // Sent to the very end (its length, or past it), playbin has nothing left
    // to play and no segment to tell a position from: it never ends, and
    // stands still. The last moment before the end ends it.
    const double length = itemDuration();
    if (std::isfinite(length) && target > length - kEndMarginSecs)
        target = qMax(0.0, length - kEndMarginSecs);
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | (exact ? GST_SEEK_FLAG_ACCURATE : GST_SEEK_FLAG_KEY_UNIT));
    m_commands.post([playbin = m_playbin, flags, at = gint64(target * GST_SECOND)] {
        gst_element_seek_simple(playbin, GST_FORMAT_TIME, flags, at);
    });
    m_lastPosition = target;
    m_atEnd = false;
    m_meter.restartAhead();
}

double GstPlatformEngine::currentTime() const
{
    if (!m_hasItem)
        return 0;
    gint64 pos = 0;
    if (gst_element_query_position(m_playbin, GST_FORMAT_TIME, &pos) && pos >= 0)
        m_lastPosition = double(pos) / GST_SECOND;
    return m_lastPosition;
}

double GstPlatformEngine::itemDuration() const
{
    gint64 length = 0;
    if (!m_hasItem || m_live || !gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &length) || length <= 0)
        return NAN;
    return double(length) / GST_SECOND;
}

void GstPlatformEngine::setVolume(float volume, bool muted)
{
    if (!m_playbin)
        return;
    const double v = std::isfinite(volume) ? qBound(0.0, double(volume), 1.0) : 1.0;
    m_commands.post([playbin = m_playbin, v, muted] { g_object_set(playbin, "volume", v, "mute", gboolean(muted), nullptr); });
}

void GstPlatformEngine::setVideoSink(QObject *sink)
{
    m_frames.setSink(qobject_cast<QVideoSink *>(sink));
}

void GstPlatformEngine::setTimeControl(TimeControl control)
{
    if (m_timeControl == control)
        return;
    m_timeControl = control;
    if (m_token)
        emit timeControlChanged(m_token, control);
}

void GstPlatformEngine::pollBus()
{
    // What the bus holds may still be of an item that went.
    if (m_shared->dropsPending > 0)
        return;
    GstBus *bus = gst_element_get_bus(m_playbin);
    if (!bus)
        return;
    const LoadToken token = m_token;
    while (GstMessage *message = gst_bus_pop(bus)) {
        handle(message);
        gst_message_unref(message);
        if (m_token != token) // a handler opened or cleared an item
            break;
    }
    gst_object_unref(bus);
}

void GstPlatformEngine::handle(GstMessage *message)
{
    const LoadToken token = m_token;
    // After an error the load has ended: what the rest of its elements say
    // as the pipeline goes down is not news.
    if (!token || m_errored)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        if (!m_ready && GST_MESSAGE_SRC(message) == GST_OBJECT(m_playbin)) {
            m_ready = true;
            if (!m_wantPlaying) {
                setTimeControl(TimeControl::Paused);
            } else if (m_buffering && !m_live) {
                // Prerolled, but not enough ahead yet: wait for it.
                setTimeControl(TimeControl::Waiting);
            } else {
                setState(GST_STATE_PLAYING);
                setTimeControl(TimeControl::Playing);
            }
            emit statusChanged(token, Status::ReadyToPlay);
        }
        break;
    case GST_MESSAGE_ERROR:
        // The error's text and debug details name the address: never shown.
        m_busTimer.stop();
        m_timeTimer.stop();
        m_errored = true;
        setState(GST_STATE_NULL);
        setTimeControl(TimeControl::Paused);
        if (m_ready)
            emit failedToPlayToEnd(token);
        else
            emit statusChanged(token, Status::Failed);
        break;
    case GST_MESSAGE_EOS:
        m_atEnd = true;
        setTimeControl(TimeControl::Paused);
        emit playedToEnd(token);
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        if (percent < 100 && !m_buffering) {
            m_buffering = true;
            if (m_ready) {
                // Not enough ahead: wait for it, as the platform player does.
                // A live stream plays on with what it has; anything else waits.
                if (!m_live) {
                    setState(GST_STATE_PAUSED);
                    if (m_wantPlaying)
                        setTimeControl(TimeControl::Waiting);
                }
                emit stalled(token);
            }
        } else if (percent >= 100 && m_buffering) {
            m_buffering = false;
            if (m_wantPlaying && (m_ready || m_live)) {
                setState(GST_STATE_PLAYING);
                if (m_ready)
                    setTimeControl(TimeControl::Playing);
            }
        }
        break;
    }
    case GST_MESSAGE_STREAM_COLLECTION:
    case GST_MESSAGE_STREAMS_SELECTED:
        if (m_ready)
            emit tracksChanged(token);
        break;
    case GST_MESSAGE_WARNING:
        // The automatic sound output warns when it found no device it could
        // open (it then plays into a stand-in): later plays go without one.
        if (isAutoAudioSink(GST_MESSAGE_SRC(message)))
            Soundless::note();
        break;
    default:
        break;
    }
}

void GstPlatformEngine::reportTime()
{
    if (!m_hasItem || !m_ready || !m_token)
        return;
    watchProgress();
    if (!m_token)
        return;
    gint64 pos = 0;
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        return;
    m_lastPosition = double(pos) / GST_SECOND;
    emit timeReported(m_token, m_lastPosition);
}

void GstPlatformEngine::watchProgress()
{
    gint64 pos = 0;
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &pos) || pos < 0)
        pos = 0;
    const quint64 mark = quint64(m_meter.figures().bytes) + m_videoSamples.load() + quint64(pos / GST_MSECOND);
    const qint64 now = monotonicMs();
    // Paused by the user, or at its end, it is meant to stand still.
    if (mark != m_progressMark || !m_wantPlaying || m_atEnd || m_progressAtMs == 0) {
        m_progressMark = mark;
        m_progressAtMs = now;
        return;
    }
    if (m_standingStill || now - m_progressAtMs < kStandStillMs)
        return;
    m_standingStill = true;
    const LoadToken token = m_token;
    m_busTimer.stop();
    m_timeTimer.stop();
    // Stopped on the engine's own thread: a pipeline stuck on its server may
    // hold whoever stops it.
    m_shared->streaming = 0;
    m_commands.post([playbin = m_playbin] { gst_element_set_state(playbin, GST_STATE_NULL); });
    setTimeControl(TimeControl::Paused);
    emit failedToPlayToEnd(token);
}

void GstPlatformEngine::onVideoSample(void *s)
{
    // No picture of an item that went, nor of one the pipeline has not been given yet.
    if (m_shared->streaming == 0 || m_shared->streaming != m_shared->current)
        return;
    auto *sample = static_cast<GstSample *>(s);
    GstVideoInfo info;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return;
    const auto format = pixelFormat(GST_VIDEO_INFO_FORMAT(&info));
    if (format == QVideoFrameFormat::Format_Invalid)
        return;
    GstVideoFrame vf;
    if (!gst_video_frame_map(&vf, &info, buffer, GST_MAP_READ))
        return;
    FramePlane planes[3];
    const int n = qMin(3, int(GST_VIDEO_FRAME_N_PLANES(&vf)));
    for (int p = 0; p < n; ++p)
        planes[p] = {static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&vf, p)), GST_VIDEO_FRAME_PLANE_STRIDE(&vf, p)};
    QVideoFrame frame = copyFrame(QVideoFrameFormat(QSize(info.width, info.height), format), planes, n);
    gst_video_frame_unmap(&vf);
    ++m_videoSamples;
    if (frame.isValid())
        m_frames.push(frame);
}

void GstPlatformEngine::onTextSample(void *s)
{
    auto *sample = static_cast<GstSample *>(s);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    // Subtitle text arrives as UTF-8 or as Pango markup: either way, plain text out.
    const QString text = plainCueText(QString::fromUtf8(reinterpret_cast<const char *>(map.data), qsizetype(map.size)));
    gst_buffer_unmap(buffer, &map);
    const qint64 durationMs = GST_BUFFER_DURATION_IS_VALID(buffer) ? qint64(GST_BUFFER_DURATION(buffer) / GST_MSECOND) : -1;
    const LoadToken token = m_shared->streaming;
    QMetaObject::invokeMethod(this, [this, text, durationMs, token] { showCue(text, durationMs, token); },
                              Qt::QueuedConnection);
}

void GstPlatformEngine::showCue(const QString &text, qint64 durationMs, LoadToken token)
{
    if (!token || token != m_token)
        return;
    const quint64 serial = ++m_cueSerial;
    emit legibleOutput(token, text.isEmpty() ? QStringList() : QStringList{text});
    // A cue lasts its duration; then nothing is due until the next one.
    if (durationMs > 0 && !text.isEmpty())
        QTimer::singleShot(int(qMin<qint64>(durationMs, 60'000)), this, [this, serial, token] {
            if (serial == m_cueSerial && token == m_token)
                emit legibleOutput(token, {});
        });
}

int GstPlatformEngine::streamCount(const char *property) const
{
    gint n = 0;
    if (m_playbin && m_hasItem)
        g_object_get(m_playbin, property, &n, nullptr);
    return qMax(0, n);
}

std::optional<QList<MediaOption>> GstPlatformEngine::audibleOptions() const
{
    // The audio streams are offered one by one as raw tracks (audioTracks()).
    return std::nullopt;
}

std::optional<QList<MediaOption>> GstPlatformEngine::legibleOptions() const
{
    if (!m_ready)
        return std::nullopt;
    const int n = streamCount("n-text");
    if (n == 0)
        return std::nullopt;
    // The demuxers do not pass on a track's forced flag: the file's own track
    // list does, when it lists as many subtitle tracks as playbin has.
    const std::optional<QList<ContainerTextTrack>> listed = m_meter.fileTextTracks();
    const bool fileMatches = listed && listed->size() == n;
    QList<MediaOption> out;
    for (int i = 0; i < n; ++i) {
        QString title;
        MediaOption o;
        o.languageTag = languageOf(m_playbin, "get-text-tags", i, &title);
        o.forcedOnly = title.contains(QLatin1String("forced"), Qt::CaseInsensitive)
                       || (fileMatches && listed->at(i).forced);
        // Without a title the controller names the option in the interface's language.
        o.displayName = title;
        out << o;
    }
    return out;
}

int GstPlatformEngine::selectedLegible() const
{
    return m_selectedText;
}

void GstPlatformEngine::selectLegible(int index)
{
    if (!m_hasItem)
        return;
    const int n = streamCount("n-text");
    if (index >= 0 && index < n) {
        m_commands.post([playbin = m_playbin, index] { g_object_set(playbin, "current-text", gint(index), nullptr); });
        m_selectedText = index;
    } else {
        m_selectedText = -1;
    }
    ++m_cueSerial;
    emit legibleOutput(m_token, {});
}

QList<RawAudioTrack> GstPlatformEngine::audioTracks() const
{
    QList<RawAudioTrack> out;
    if (!m_ready)
        return out;
    const int n = streamCount("n-audio");
    gint current = m_audioChoice;
    if (current < 0)
        g_object_get(m_playbin, "current-audio", &current, nullptr);
    for (int i = 0; i < n; ++i)
        out << RawAudioTrack{languageOf(m_playbin, "get-audio-tags", i), i == current};
    return out;
}

void GstPlatformEngine::setAudioTrackEnabled(int index, bool enabled)
{
    // playbin plays one audio stream: enabling one is choosing it; the others
    // are off by themselves.
    if (!enabled || !m_hasItem || index < 0 || index >= streamCount("n-audio"))
        return;
    gint current = m_audioChoice;
    if (current < 0)
        g_object_get(m_playbin, "current-audio", &current, nullptr);
    if (current == index)
        return;
    m_audioChoice = index;
    m_commands.post([playbin = m_playbin, index] { g_object_set(playbin, "current-audio", gint(index), nullptr); });
}

std::optional<int> GstPlatformEngine::assetAudioTrackCount() const
{
    if (!m_ready)
        return std::nullopt;
    return streamCount("n-audio");
}

std::optional<int> GstPlatformEngine::assetSubtitleTrackCount() const
{
    if (!m_ready)
        return std::nullopt;
    return qMax(streamCount("n-text"), m_meter.listedSubtitleRenditions());
}

PlatformNetStats GstPlatformEngine::netStats() const
{
    PlatformNetStats s;
    if (!m_hasItem || !m_ready)
        return s;
    // What the demuxers were fed stands for the network's delivery: the bytes
    // over the time since the first of them.
    const StreamMeter::Figures f = m_meter.figures();
    if (f.bytes > 0) {
        s.hasLogEvent = true;
        s.bytesTransferred = double(f.bytes);
        s.watchedSecs = f.secsReceiving;
        if (f.secsReceiving > 0)
            s.observedBitrate = double(f.bytes) * 8 / f.secsReceiving;
        if (f.listedBandwidth > 0)
            s.indicatedBitrate = f.listedBandwidth;
        s.averageVideoBitrate = videoBitrate();
    }
    if (f.hasAhead && f.aheadEnd > f.aheadStart)
        s.loadedRanges << TimeRange{f.aheadStart, f.aheadEnd - f.aheadStart};
    return s;
}

double GstPlatformEngine::videoBitrate() const
{
    GstTagList *tags = nullptr;
    gint current = -1;
    g_object_get(m_playbin, "current-video", &current, nullptr);
    g_signal_emit_by_name(m_playbin, "get-video-tags", qMax(0, current), &tags);
    if (!tags)
        return NAN;
    guint rate = 0;
    if (!gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &rate) || rate == 0)
        gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &rate);
    gst_tag_list_unref(tags);
    return rate > 0 ? double(rate) : NAN;
}
