// The engines against their bare libraries, side by side in one run:
// time from open to the first picture in the QVideoSink, processor time per
// picture of a 1080p clip, and memory over a minute of playback and over
// repeated player rebuilds. Run under Xvfb, pinned to a core or two:
//   xvfb-run -a taskset -c 2,3 build/bench/bench_playback --engines [runs] [first|cpu|memory]
#include "engine_bench.h"

#include "benchcpu.h"
#include "benchloop.h"
#include "enginemodule.h"
#include "iptvserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")
#include <vlc/vlc.h>

namespace {

const QByteArray kAgent = "Lumora/bench";

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

using BenchLoop::spin;
using BenchLoop::waitFor;

using BenchCpu::cpuSeconds;

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

// The engines' library of this build, as the program opens it.
EngineModule &engines()
{
    EngineModule *module = EngineModule::instance();
    if (!module)
        qFatal("the engines' library could not be opened: %s", qPrintable(EngineModule::loadError()));
    return *module;
}

QStringList vlcTestArgs()
{
    return {QStringLiteral("--aout=adummy")};
}

void silentLog(void *, int, const libvlc_log_t *, const char *, va_list) {}

// --- first picture -----------------------------------------------------

double gstEngineFirstFrame(const QUrl &url, bool live)
{
    QVideoSink sink;
    bool got = false;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &f) { got = got || f.isValid(); });
    const auto engine = engines().platform([](const qint16 *, int, int, int) {});
    engine->setVideoSink(&sink);
    QElapsedTimer t;
    t.start();
    engine->open({url, kAgent, live ? 4.0 : 8.0, live});
    const bool ok = waitFor([&] { return got; }, 15000);
    return ok ? t.nsecsElapsed() / 1e6 : -1;
}

// A bare playbin into fakesinks that counts the pictures it hands off.
struct BarePlaybin
{
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    std::atomic<qint64> frames{0};

    explicit BarePlaybin(const QUrl &url)
    {
        GstElement *fake = gst_element_factory_make("fakesink", nullptr);
        GstElement *afake = gst_element_factory_make("fakesink", nullptr);
        g_object_set(fake, "signal-handoffs", TRUE, "sync", TRUE, nullptr);
        g_object_set(afake, "sync", TRUE, nullptr);
        g_object_set(playbin, "video-sink", fake, "audio-sink", afake, "uri", url.toEncoded().constData(), nullptr);
        g_signal_connect(fake, "handoff", G_CALLBACK(+[](GstElement *, GstBuffer *, GstPad *, gpointer n) {
                             if (++*static_cast<std::atomic<qint64> *>(n) == 1)
                                 BenchLoop::wake(); // a first picture is waited for
                         }),
                         &frames);
    }
    ~BarePlaybin()
    {
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }
    void play() { gst_element_set_state(playbin, GST_STATE_PLAYING); }
};

double gstBareFirstFrame(const QUrl &url)
{
    BarePlaybin bare(url);
    QElapsedTimer t;
    t.start();
    bare.play();
    const bool ok = waitFor([&] { return bare.frames.load() > 0; }, 15000);
    return ok ? t.nsecsElapsed() / 1e6 : -1;
}

VlcMediaOptions vlcOptions(bool live)
{
    VlcMediaOptions o;
    o.networkCachingMs = live ? 1500 : 3000;
    o.userAgent = kAgent;
    return o;
}

double vlcEngineFirstFrame(const QUrl &url, bool live, VlcChroma chroma = VlcChroma::Auto)
{
    QVideoSink sink;
    bool got = false;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &f) { got = got || f.isValid(); });
    const auto engine = engines().vlc(vlcTestArgs(), {}, chroma);
    engine->setVideoSink(&sink);
    QElapsedTimer t;
    t.start();
    engine->open(url, vlcOptions(live));
    const bool ok = waitFor([&] { return got; }, 15000);
    return ok ? t.nsecsElapsed() / 1e6 : -1;
}

// Bare libVLC with the same options and, when asked, memory callbacks in a
// chroma ("RV32" or "I420") that only count the pictures.
struct BareVlc
{
    libvlc_instance_t *instance = nullptr;
    libvlc_media_player_t *player = nullptr;
    std::vector<char> buffer;
    std::array<unsigned, 3> offsets{};
    std::atomic<bool> shown{false};
    std::atomic<qint64> pictures{0};
    bool i420 = false;

    explicit BareVlc(const QStringList &extra, bool callbacks, const char *chroma = "RV32")
        : i420(qstrcmp(chroma, "I420") == 0)
    {
        QList<QByteArray> args;
        for (const QString &a : extra + engines().vlcBaseArgs() + vlcTestArgs())
            args << a.toUtf8();
        std::vector<const char *> argv;
        for (const QByteArray &a : args)
            argv.push_back(a.constData());
        instance = libvlc_new(int(argv.size()), argv.data());
        libvlc_log_set(instance, silentLog, nullptr);
        player = libvlc_media_player_new(instance);
        if (callbacks) {
            libvlc_video_set_format_callbacks(
                player,
                [](void **opaque, char *chroma, unsigned *w, unsigned *h, unsigned *pitches, unsigned *lines) -> unsigned {
                    auto *self = static_cast<BareVlc *>(*opaque);
                    size_t total = 0;
                    if (self->i420) {
                        // The same layout as the engine asks for.
                        memcpy(chroma, "I420", 4);
                        pitches[0] = (*w + 31) / 32 * 32;
                        lines[0] = (*h + 1) / 2 * 2;
                        pitches[1] = pitches[2] = ((*w + 1) / 2 + 31) / 32 * 32;
                        lines[1] = lines[2] = lines[0] / 2;
                        for (int p = 0; p < 3; ++p) {
                            self->offsets[size_t(p)] = unsigned(total);
                            total += size_t(pitches[p]) * lines[p];
                        }
                    } else {
                        memcpy(chroma, "RV32", 4);
                        pitches[0] = *w * 4;
                        lines[0] = *h;
                        total = size_t(pitches[0]) * lines[0];
                    }
                    self->buffer.resize(total + 64);
                    return 1;
                },
                nullptr);
            libvlc_video_set_callbacks(
                player,
                [](void *opaque, void **planes) -> void * {
                    auto *self = static_cast<BareVlc *>(opaque);
                    for (int p = 0; p < (self->i420 ? 3 : 1); ++p)
                        planes[p] = self->buffer.data() + self->offsets[size_t(p)];
                    return nullptr;
                },
                nullptr,
                [](void *opaque, void *) {
                    auto *self = static_cast<BareVlc *>(opaque);
                    ++self->pictures;
                    if (!self->shown.exchange(true))
                        BenchLoop::wake(); // a first picture is waited for
                },
                this);
        }
    }
    ~BareVlc()
    {
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
        libvlc_release(instance);
    }
    void open(const QUrl &url, bool live)
    {
        libvlc_media_t *m = libvlc_media_new_location(instance, url.toEncoded().constData());
        const QByteArray caching = ":network-caching=" + QByteArray::number(live ? 1500 : 3000);
        libvlc_media_add_option(m, caching.constData());
        libvlc_media_add_option(m, (":http-user-agent=" + kAgent).constData());
        libvlc_media_add_option(m, ":http-reconnect");
        libvlc_media_player_set_media(player, m);
        libvlc_media_release(m);
        libvlc_media_player_play(player);
    }
};

double vlcBareFirstFrame(const QUrl &url, bool live)
{
    BareVlc bare({}, true);
    QElapsedTimer t;
    t.start();
    bare.open(url, live);
    const bool ok = waitFor([&] { return bare.shown.load(); }, 15000);
    return ok ? t.nsecsElapsed() / 1e6 : -1;
}

void firstFrames(const QString &base, int runs)
{
    std::printf("\nFirst picture after open, loopback, median of %d (ms)\n", runs);
    std::printf("%-10s %-8s %10s %10s %7s\n", "engine", "stream", "engine", "bare", "ratio");
    struct Stream
    {
        const char *name;
        QUrl url;
        bool live;
    };
    const Stream streams[] = {{"HLS", QUrl(base + "/live/demo/demo/1.m3u8"), true},
                              {"TS", QUrl(base + "/live/demo/demo/1.ts"), true}};
    for (const Stream &s : streams) {
        std::vector<double> a, b, c, d, e;
        for (int i = 0; i < runs; ++i) {
            b.push_back(gstBareFirstFrame(s.url));
            a.push_back(gstEngineFirstFrame(s.url, s.live));
            d.push_back(vlcBareFirstFrame(s.url, s.live));
            c.push_back(vlcEngineFirstFrame(s.url, s.live));
            e.push_back(vlcEngineFirstFrame(s.url, s.live, VlcChroma::RV32));
        }
        std::printf("%-10s %-8s %10.1f %10.1f %7.2f\n", "GStreamer", s.name, median(a), median(b), median(a) / median(b));
        std::printf("%-10s %-8s %10.1f %10.1f %7.2f\n", "libVLC", s.name, median(c), median(d), median(c) / median(d));
        std::printf("%-10s %-8s %10.1f %10.1f %7.2f\n", "libVLC RV32", s.name, median(e), median(d), median(e) / median(d));
        std::fflush(stdout);
    }
}

// --- processor time per picture ----------------------------------------

struct CpuFigure
{
    double msPerFrame = 0;
    qint64 frames = 0;
};

CpuFigure vlcEngineCpu(const QUrl &url, VlcChroma chroma, int seconds)
{
    QVideoSink sink;
    const auto engine = engines().vlc(vlcTestArgs(), {}, chroma);
    engine->setVideoSink(&sink);
    qint64 frames = 0;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&] { ++frames; });
    const double c0 = cpuSeconds();
    engine->open(url, vlcOptions(false));
    spin(seconds * 1000);
    const double used = cpuSeconds() - c0;
    return {frames ? used * 1000 / frames : 0, frames};
}

// Bare libVLC: into vdummy (decoded, never converted nor handed over), or
// into memory callbacks of a chroma that only count the pictures.
CpuFigure vlcBareCpu(const QUrl &url, int seconds, const char *chroma = nullptr)
{
    BareVlc bare(chroma ? QStringList() : QStringList{QStringLiteral("--vout=vdummy")}, chroma != nullptr,
                 chroma ? chroma : "RV32");
    const double c0 = cpuSeconds();
    bare.open(url, false);
    spin(seconds * 1000);
    const double used = cpuSeconds() - c0;
    qint64 frames = bare.pictures.load();
    libvlc_media_stats_t stats{};
    if (!chroma) {
        if (libvlc_media_t *m = libvlc_media_player_get_media(bare.player)) {
            if (libvlc_media_get_stats(m, &stats))
                frames = stats.i_displayed_pictures;
            libvlc_media_release(m);
        }
    }
    return {frames ? used * 1000 / frames : 0, frames};
}

CpuFigure gstEngineCpu(const QUrl &url, int seconds)
{
    QVideoSink sink;
    const auto engine = engines().platform([](const qint16 *, int, int, int) {});
    engine->setVideoSink(&sink);
    qint64 frames = 0;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&] { ++frames; });
    const double c0 = cpuSeconds();
    engine->open({url, kAgent, 8, false});
    spin(seconds * 1000);
    const double used = cpuSeconds() - c0;
    return {frames ? used * 1000 / frames : 0, frames};
}

CpuFigure gstBareCpu(const QUrl &url, int seconds)
{
    BarePlaybin bare(url);
    const double c0 = cpuSeconds();
    bare.play();
    spin(seconds * 1000);
    const double used = cpuSeconds() - c0;
    const qint64 frames = bare.frames.load();
    return {frames ? used * 1000 / frames : 0, frames};
}

double ratio(const CpuFigure &a, const CpuFigure &b) { return b.msPerFrame > 0 ? a.msPerFrame / b.msPerFrame : 0; }

// Processor time of the whole process (every thread: the engine's, the main
// thread's delivery), per picture, the main thread asleep between events.
void cpuPerFrame(const QUrl &hd, int seconds)
{
    std::printf("\nProcessor time per picture, 1080p, %d s, whole process (ms per picture; pictures)\n", seconds);
    std::printf("%-34s %9s %6s %9s %6s %7s  %s\n", "path", "engine", "pics", "bare", "pics", "ratio", "goal <= 1.3");
    const auto line = [](const char *name, const CpuFigure &e, const CpuFigure &b, bool goal) {
        const double r = ratio(e, b);
        std::printf("%-34s %9.3f %6lld %9.3f %6lld %7.2f  %s\n", name, e.msPerFrame, e.frames, b.msPerFrame, b.frames,
                    r, goal ? (r > 0 && r <= 1.3 ? "met" : "NOT met") : "-");
        std::fflush(stdout);
    };
    const CpuFigure vdummy = vlcBareCpu(hd, seconds);
    for (auto [chroma, mode] : {std::pair{"I420", VlcChroma::I420}, std::pair{"RV32", VlcChroma::RV32}}) {
        const CpuFigure bare = vlcBareCpu(hd, seconds, chroma);
        const CpuFigure e = vlcEngineCpu(hd, mode, seconds);
        line(qPrintable(QStringLiteral("libVLC %1 vs bare %1 callbacks").arg(QLatin1String(chroma))), e, bare, true);
        line(qPrintable(QStringLiteral("libVLC %1 vs bare vdummy").arg(QLatin1String(chroma))), e, vdummy, false);
    }
    const CpuFigure fake = gstBareCpu(hd, seconds);
    const CpuFigure g = gstEngineCpu(hd, seconds);
    line("GStreamer vs bare playbin fakesink", g, fake, true);
}

// --- memory --------------------------------------------------------------

// RSS after 5 s and after 60 s of what plays now.
void minuteOfPlayback(const char *engine)
{
    spin(5000);
    const double at5 = rssMb();
    spin(55000);
    const double at60 = rssMb();
    std::printf("%s 1080p: at 5 s %.1f, at 60 s %.1f, growth %.1f (goal <= 10)\n", engine, at5, at60, at60 - at5);
    std::fflush(stdout);
}

void memory(const QUrl &hd, const QUrl &vod)
{
    std::printf("\nMemory (RSS, MB)\n");
    {
        QVideoSink sink;
        const auto engine = engines().vlc(vlcTestArgs());
        engine->setVideoSink(&sink);
        VlcMediaOptions o = vlcOptions(false);
        engine->open(hd, o);
        QObject::connect(engine.get(), &VlcEngine::stateChanged, [&] {
            if (engine->state() == VlcEngine::State::Ended)
                QTimer::singleShot(0, [&] { engine->open(hd, o); });
        });
        minuteOfPlayback("libVLC");
    }
    {
        QVideoSink sink;
        const auto engine = engines().platform([](const qint16 *, int, int, int) {});
        engine->setVideoSink(&sink);
        QObject::connect(engine.get(), &PlatformEngine::playedToEnd, [&] {
            engine->seek(0, false);
            engine->play();
        });
        engine->open({hd, kAgent, 8, false});
        minuteOfPlayback("GStreamer");
    }
    {
        QVideoSink sink;
        auto once = [&] {
            const auto engine = engines().vlc(vlcTestArgs());
            engine->setVideoSink(&sink);
            engine->open(vod, vlcOptions(false));
            waitFor([&] { return engine->state() == VlcEngine::State::Playing; }, 10000);
            spin(300);
        };
        once();
        once();
        const double before = rssMb();
        for (int i = 0; i < 20; ++i)
            once();
        const double after = rssMb();
        std::printf("libVLC 20 rebuilds: before %.1f, after %.1f, growth %.1f (goal <= 5)\n", before, after,
                    after - before);
    }
}

} // namespace

int runEngineBench(const QString &mediaDir, int runs, const QString &only)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    IptvServer server(QStringLiteral("s1"), QStringLiteral("Bench"));
    server.setMediaDir(mediaDir);
    if (!server.listen()) {
        std::fprintf(stderr, "bench: cannot listen on loopback\n");
        return 1;
    }
    // Over loopback http, for the engine and the bare library alike: the engines open http and https only.
    const QUrl hd(server.baseUrl() + QStringLiteral("/bench/hd.mp4"));
    if (only.isEmpty() || only == QLatin1String("first"))
        firstFrames(server.baseUrl(), runs);
    if (only.isEmpty() || only == QLatin1String("cpu"))
        cpuPerFrame(hd, 20);
    if (only.isEmpty() || only == QLatin1String("memory"))
        memory(hd, QUrl(server.baseUrl() + QStringLiteral("/movie/demo/demo/1000001.mp4")));
    return 0;
}
