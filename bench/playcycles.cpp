// The player opened and closed again and again, as a user zapping through
// movies and channels does, over the real engines against the loopback
// operator. Each cycle builds a PlayerController, waits for its first
// picture, stops and destroys it. Figures after the 5th cycle and after the
// last: resident memory, open files, threads (goal: at most +30 MB, +2, +2).
//   xvfb-run -a bench_playback --cycles [n]
//
// The first play of a new profile: "tap to player" is the time the window's
// thread spends building the player (nothing is drawn meanwhile), measured in
// a child process with an empty cache folder, once with the tap right after
// start and once after the engines' set-up was started as the app does it
// (behind the 4.3 s intro), and once with the tap as soon as that set-up has
// started (the player shows at once and waits for it).
//   xvfb-run -a bench_playback --first-play
#include "playcycles.h"

#include "procstat.h"

#include "benchloop.h"
#include "iptvserver.h"
#include "library.h"
#include "playbackservices.h"
#include "playercontroller.h"
#include "prefs.h"
#include "scheduler.h"
#include "volumestore.h"
#include "enginemodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstdio>
#include <malloc.h>

namespace {

using BenchLoop::waitFor;

using ProcStat::openFiles;
using ProcStat::rssMb;
int threads() { return ProcStat::threadCount(); }

// The engines' library of this build, as the program opens it.
EngineModule &engines()
{
    EngineModule *module = EngineModule::instance();
    if (!module)
        qFatal("the engines' library could not be opened: %s", qPrintable(EngineModule::loadError()));
    return *module;
}

// The operator and the playback services over the real engines, silent.
struct Rig
{
    explicit Rig(const QString &mediaDir)
        : prefs(dir.filePath(QStringLiteral("prefs.ini")))
        , library(&prefs)
        , volume(&prefs, [] { return QStringLiteral("Silencio"); })
    {
        // The operator on a thread of its own, as a remote server: stopping
        // libVLC waits for a download under way, which the server must finish.
        thread.start();
        home.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &home,
            [this, mediaDir] {
                server = std::make_unique<IptvServer>(QStringLiteral("s1"), QStringLiteral("Bench"));
                server->setMediaDir(mediaDir);
                server->addAccount({QStringLiteral("bench"), QStringLiteral("bench")});
                listening = server->listen();
                base = server->baseUrl();
            },
            Qt::BlockingQueuedConnection);
        library.attach(QStringLiteral("s1_bench"));
        // The library is opened when the first player makes its engines, as the app's is.
        EngineFactory f;
        f.platform = [] { return engines().platform([](const qint16 *, int, int, int) {}); };
        f.vlc = [](const QStringList &args) {
            return engines().vlc(args + QStringList{QStringLiteral("--aout=adummy")});
        };
        f.whenReady = EngineFactory::system().whenReady;
        services = std::make_unique<PlaybackServices>(PlaybackServices::Deps{
            &prefs, &library, nullptr, Clock::system(), &scheduler, &volume, f, "Lumora/bench",
            [] { return QStringLiteral("es"); }});
    }

    ~Rig()
    {
        QMetaObject::invokeMethod(&home, [this] { server.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    PlayItem item(const QString &path, bool live) const
    {
        PlayItem i;
        i.url = QUrl(base + path);
        i.isLive = live;
        i.key = live ? QStringLiteral("live:1") : QStringLiteral("movies:%1").arg(IptvCatalog::hdMovieId());
        i.title = QStringLiteral("Bench");
        return i;
    }

    QThread thread;
    QObject home;
    std::unique_ptr<IptvServer> server;
    QString base;
    bool listening = false;
    QTemporaryDir dir;
    TimerScheduler scheduler;
    Prefs prefs;
    Library library;
    VolumeStore volume;
    std::unique_ptr<PlaybackServices> services;
};

bool cycle(Rig &rig, const PlayItem &item, PlayerEngine engine)
{
    QVideoSink sink;
    bool shown = false;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &f) { shown = shown || f.isValid(); });
    auto ctl = std::make_unique<PlayerController>(*rig.services, item, engine);
    ctl->setVideoSink(&sink);
    const bool ok = waitFor([&] { return shown; }, 20000);
    ctl->stop();
    ctl.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return ok;
}

} // namespace

int runPlayCycles(const QString &mediaDir, int cycles)
{
    Rig rig(mediaDir);
    if (!rig.listening)
        return 1;
    const QString hd = QStringLiteral("/movie/bench/bench/%1.mp4").arg(IptvCatalog::hdMovieId());
    const QString live = QStringLiteral("/live/bench/bench/1.m3u8");
    std::printf("Open/close cycles of the player, %d each (after the 5th -> after the last; goal +30 MB, +2, +2)\n",
                cycles);
    std::printf("%-24s %22s %16s %14s %6s\n", "case", "RSS MB", "open files", "threads", "fails");
    for (auto [engineName, engine] : {std::pair{"GStreamer", PlayerEngine::Apple}, std::pair{"libVLC", PlayerEngine::Vlc}}) {
        for (auto [itemName, path, isLive] : {std::tuple{"1080p movie", hd, false}, std::tuple{"live HLS", live, true}}) {
            const PlayItem item = rig.item(path, isLive);
            int fails = 0;
            double rss5 = 0;
            int files5 = 0, threads5 = 0;
            for (int i = 1; i <= cycles; ++i) {
                fails += cycle(rig, item, engine) ? 0 : 1;
                if (i == 5) {
                    malloc_trim(0);
                    rss5 = rssMb();
                    files5 = openFiles();
                    threads5 = threads();
                }
            }
            malloc_trim(0);
            const double rss = rssMb();
            std::printf("%-10s %-13s %7.1f -> %7.1f (%+5.1f) %4d -> %4d %+3d %4d -> %4d %+3d %6d\n", engineName,
                        itemName, rss5, rss, rss - rss5, files5, openFiles(), openFiles() - files5, threads5, threads(),
                        threads() - threads5, fails);
            std::fflush(stdout);
        }
    }
    return 0;
}

// Runs in a new profile: the first player built there, timed on this thread.
// `mode`: 0 no set-up, 1 the set-up and then the intro, 2 a tap as soon as
// the set-up has started.
int runFirstPlayChild(const QString &mediaDir, int mode)
{
    Rig rig(mediaDir);
    if (!rig.listening)
        return 1;
    if (mode > 0)
        EngineFactory::prepareSystem();
    if (mode == 1)
        waitFor([] { return false; }, 4300); // the intro
    const PlayItem item = rig.item(QStringLiteral("/live/bench/bench/1.m3u8"), true);
    QElapsedTimer t;
    t.start();
    auto ctl = std::make_unique<PlayerController>(*rig.services, item, PlayerEngine::Auto);
    const double tap = t.nsecsElapsed() / 1e6;
    const bool playing = waitFor([&] { return ctl->state() == PlayerController::State::Playing; }, 60000);
    const double play = t.nsecsElapsed() / 1e6;
    ctl->stop();
    std::printf("%.1f %.1f %d\n", tap, play, playing ? 1 : 0);
    return 0;
}

int runFirstPlay(const QString &program, const QString &mediaDir)
{
    std::printf("First play in a new profile (ms): tap to player on screen, tap to playing\n");
    const char *const names[] = {"tap right after start, no set-up", "after start-up set-up (and intro)",
                                 "tap while the set-up runs"};
    for (int mode : {0, 1, 2}) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(program, {QStringLiteral("--first-play-child"), QString::number(mode), mediaDir});
        child.waitForFinished(120000);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() == 3)
            std::printf("  %-36s %9s %9s %s\n", names[mode], f[0].constData(), f[1].constData(), f[2] == "1" ? "" : "(never played)");
        else
            std::printf("  %s: child failed\n", names[mode]);
        std::fflush(stdout);
    }
    return 0;
}
