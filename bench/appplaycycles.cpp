// The whole app over many plays: sign in to the sample operator, open the
// 1080p movie's page, then play it in the full player and close the player,
// again and again; then the same with the first channel of Live TV (an HLS
// stream) from the channel list, whose preview plays again after each close.
// Both on the desktop player, then on libVLC. A play lasts until the player
// has run a second. After the 5th and after the last cycle of each (and a
// settling pause, for releases still under way) the process's resident
// memory, open files and threads are read.
//
// Before the cycles, on each engine, the memory while the movie plays: three
// plays of 10 s from its page, the process's resident memory sampled every
// 100 ms from the click to the close; the peak and the median over that
// window against the level just before the click, and the level 3 s after
// the close; each the median of the three plays. Goal: libVLC's growth
// (peak and median) at most 1.3x the desktop engine's. Beside it, the
// minimal player (bench_minimalplayer, a process of its own) playing the
// same address for as long, against its own level before.
#include "appplaycycles.h"

#include "benchapp.h"
#include "benchloop.h"
#include "benchverdict.h"
#include "library.h"
#include "minimalclient.h"
#include "playerreach.h"
#include "objectcensus.h"
#include "memorysecretstore.h"
#include "procstat.h"
#include "playbackclock.h"
#include "playercontroller.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <cstdio>
#include <malloc.h>
#include <functional>
#include <unistd.h>

namespace {

int failed(const char *what)
{
    std::fprintf(stderr, "player cycles: %s\n", what);
    return 1;
}

using BenchLoop::spin;
using BenchLoop::waitFor;

struct Level
{
    double rss = 0;
    int files = 0;
    int threads = 0;
    static Level now() { return {ProcStat::rssMb(), ProcStat::openFiles(), ProcStat::threadCount()}; }
};

// The bytes malloc has handed out and not had back.
double mallocInUseMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024 * 1024);
}

constexpr int MemoryRounds = 3;
constexpr int MemoryPlaySecs = 10;
constexpr double MemoryGoal = 1.3; // libVLC's growth against the desktop engine's

// Resident MB sampled every 100 ms while it runs.
class RssSampler
{
public:
    explicit RssSampler(qint64 pid) : m_pid(pid)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
    }
    void start()
    {
        m_samples.clear();
        sample();
        m_timer.start(100);
    }
    void stop()
    {
        sample();
        m_timer.stop();
    }
    double peak() const { return m_samples.isEmpty() ? -1 : *std::max_element(m_samples.begin(), m_samples.end()); }
    double median() const { return BenchVerdict::median(m_samples); }

private:
    void sample()
    {
        const long long kb = ProcStat::rssKbOf(m_pid);
        if (kb >= 0)
            m_samples << double(kb) / 1024;
    }
    qint64 m_pid;
    QTimer m_timer;
    QList<double> m_samples;
};

QString signedMb(double mb) { return QStringLiteral("%1%2").arg(mb >= 0 ? "+" : "").arg(mb, 0, 'f', 1); }

// A play's memory against the level before it, each the median over the rounds.
struct PlayMemory
{
    QList<double> before, peakAdded, medianAdded, afterAdded;
    int played = 0; // rounds that played their whole window
    QString text() const
    {
        return QStringLiteral("%1 of %2 plays played their %3 s; before %4 MB, while playing peak %5 / median %6 MB, "
                              "3 s after the close %7 MB")
            .arg(played)
            .arg(MemoryRounds)
            .arg(MemoryPlaySecs)
            .arg(BenchVerdict::median(before), 0, 'f', 0)
            .arg(signedMb(BenchVerdict::median(peakAdded)), signedMb(BenchVerdict::median(medianAdded)),
                 signedMb(BenchVerdict::median(afterAdded)));
    }
};

} // namespace

int appPlayCycles(int cycles, bool census)
{
    constexpr qint64 MovieId = 1000003; // the sample operator's 1080p movie
    std::printf("\n== the full player opened and closed %d times in the app's window: the 1080p movie from its page, "
                "then a live HLS channel from the Live TV list (wide: its preview plays between the plays) ==\n",
                cycles);
    if (census)
        ObjectCensus::start();
    BenchOperator op(CatalogSize{}, QStringLiteral(LUMORA_MEDIA_DIR));
    if (!op.started())
        return failed("the sample operator did not start");
    QTemporaryDir dir;
    MemorySecretStore legacy;
    AppRoot root(benchRootOptions(op.panelBase(), dir, &legacy));
    AppState &app = root.app();
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadAppWindow(engine, root);
    if (!window)
        return failed("no window");
    if (!waitFor([&] { return app.route() != Route::intro(); }, 20000))
        return failed("the intro did not end");
    auto signIn = app.login(QStringLiteral("demo"), QStringLiteral("demo"), true);
    if (!waitFor([&] { return app.route() == Route::home(); }, 10000))
        return failed("no sign-in");
    for (Section s : {Section::Movies, Section::Live}) {
        root.content().download(s);
        if (!waitFor([&] { return root.content().isReady(s); }, 120000))
            return failed("no catalog");
    }

    // The section screen of `name`, its model loaded.
    const auto openSection = [&](const char *name) -> QQuickItem * {
        app.goSection(QString::fromLatin1(name));
        QQuickItem *view = nullptr;
        if (!waitFor(
                [&] {
                    view = sectionView(window);
                    return view && view->property("section").toString() == QLatin1String(name);
                },
                20000))
            return nullptr;
        QObject *model = view->property("sectionModel").value<QObject *>();
        if (!model || !waitFor([&] { return model->property("ready").toBool(); }, 20000))
            return nullptr;
        return view;
    };

    MinimalPlayer minimal;
    if (!minimal.start())
        return failed("the minimal player did not start");
    // The movie played from its page `rounds` times for MemoryPlaySecs each,
    // sampled; `url` is set to its address.
    const auto playMemory = [&](QQuickItem *movies, QQuickItem *playButton, QUrl *url) {
        PlayMemory m;
        RssSampler self(::getpid());
        for (int r = 0; r < MemoryRounds; ++r) {
            root.library().setProgress(Library::key(Section::Movies, MovieId), 1, 1);
            spin(3000);
            const double before = ProcStat::rssMb();
            self.start();
            QMetaObject::invokeMethod(playButton, "clicked");
            PlayerController *ctl = nullptr;
            double from = -1;
            m.played += waitFor(
                [&] {
                    ctl = playerOf(movies);
                    if (!ctl || ctl->state() != PlayerController::State::Playing)
                        return false;
                    const double t = ctl->clock()->time();
                    if (from < 0)
                        from = t;
                    return t >= from + MemoryPlaySecs;
                },
                60000);
            if (ctl)
                *url = ctl->item().url;
            movies->setProperty("playing", QVariant::fromValue<QObject *>(nullptr));
            waitFor([&] { return playerOf(movies) == nullptr; }, 10000);
            self.stop();
            spin(3000);
            m.before << before;
            m.peakAdded << self.peak() - before;
            m.medianAdded << self.median() - before;
            m.afterAdded << ProcStat::rssMb() - before;
        }
        return m;
    };
    // The minimal player playing `url` as long, against its level before.
    const auto minimalMemory = [&](const QUrl &url) {
        PlayMemory m;
        RssSampler other(minimal.pid());
        for (int r = 0; r < MemoryRounds && url.isValid(); ++r) {
            spin(3000);
            const double before = double(ProcStat::rssKbOf(minimal.pid())) / 1024;
            other.start();
            minimal.open(url);
            const bool drew = waitFor([&] { return minimal.pictureAt() >= 0; }, 30000);
            spin(MemoryPlaySecs * 1000);
            m.played += drew;
            minimal.stop();
            other.stop();
            spin(3000);
            m.before << before;
            m.peakAdded << other.peak() - before;
            m.medianAdded << other.median() - before;
            m.afterAdded << double(ProcStat::rssKbOf(minimal.pid())) / 1024 - before;
        }
        return m;
    };
    PlayMemory systemMemory;

    std::printf("%-20s %26s %16s %14s %6s\n", "engine, item", "RSS MB (5th -> last)", "open files", "threads",
                "fails");
    bool allMet = true;
    // `n` plays started by `play` on the section screen `view`, each closed
    // once the player has played a second.
    const auto series = [&](const char *name, QQuickItem *view, const std::function<bool()> &play) {
        Level fifth;
        ObjectCensus::Counts fifthCount;
        int fails = 0;
        for (int i = 1; i <= cycles; ++i) {
            PlayerController *ctl = nullptr;
            double from = -1;
            const bool played = play() && waitFor(
                                              [&] {
                                                  ctl = playerOf(view);
                                                  if (!ctl || ctl->state() != PlayerController::State::Playing)
                                                      return false;
                                                  const double t = ctl->clock()->time();
                                                  if (from < 0)
                                                      from = t;
                                                  return t > from + 1;
                                              },
                                              30000);
            if (!played) {
                ++fails;
                std::fprintf(stderr, "%s: cycle %d did not play (%s)\n", name, i, ctl ? "no picture" : "no player");
            }
            view->setProperty("playing", QVariant::fromValue<QObject *>(nullptr));
            waitFor([&] { return playerOf(view) == nullptr; }, 10000);
            if (i == 5) {
                spin(3000);
                fifth = Level::now();
                if (census)
                    fifthCount = ObjectCensus::take();
            }
        }
        spin(3000);
        const Level last = Level::now();
        const bool met = last.rss - fifth.rss <= 30 && last.files - fifth.files <= 2
                         && last.threads - fifth.threads <= 2 && fails == 0;
        allMet = allMet && met;
        std::printf("%-20s %8.1f -> %6.1f (%+6.1f) %5d -> %3d (%+d) %4d -> %3d (%+d) %6d   (goal <= +30 MB, +2, +2): "
                    "%s\n",
                    name, fifth.rss, last.rss, last.rss - fifth.rss, fifth.files, last.files, last.files - fifth.files,
                    fifth.threads, last.threads, last.threads - fifth.threads, fails, met ? "met" : "NOT met");
        if (census) {
            const ObjectCensus::Counts lastCount = ObjectCensus::take();
            ObjectCensus::printGrowth(fifthCount, lastCount, "from the 5th play to the last");
            // What only the script engine's collector still held, and what
            // malloc keeps of freed memory.
            const double heldBefore = mallocInUseMb();
            engine.collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            spin(1000);
            const double afterGc = ProcStat::rssMb();
            std::printf("  malloc in use %.1f MB; after a garbage collection: RSS %.1f MB, malloc in use %.1f MB\n",
                        heldBefore, afterGc, mallocInUseMb());
            ObjectCensus::printGrowth(lastCount, ObjectCensus::take(), "freed by the collection");
            malloc_trim(0);
            std::printf("  after malloc_trim: RSS %.1f MB\n", ProcStat::rssMb());
        }
        std::fflush(stdout);
    };

    for (const auto &[raw, engineName] : {std::pair{1, "desktop"}, std::pair{2, "libVLC"}}) {
        app.setEngineRaw(raw);

        QQuickItem *movies = openSection("movies");
        if (!movies)
            return failed("the movies did not load");
        QQuickItem *playButton = openMoviePage(movies, MovieId);
        if (!playButton)
            return failed("no play button on the movie's page");
        spin(1500);
        {
            QUrl url;
            const PlayMemory m = playMemory(movies, playButton, &url);
            std::printf("memory while the 1080p movie plays %d s, %s, median of %d plays: %s\n", MemoryPlaySecs,
                        engineName, MemoryRounds, qPrintable(m.text()));
            if (raw == 1) {
                systemMemory = m;
                const PlayMemory floor = minimalMemory(url);
                std::printf("  the minimal player (MediaPlayer + VideoOutput, a process of its own) playing it as long: "
                            "%s; its peak %.0f MB in all\n",
                            qPrintable(floor.text()),
                            BenchVerdict::median(floor.before) + BenchVerdict::median(floor.peakAdded));
            } else {
                const double sysPeak = BenchVerdict::median(systemMemory.peakAdded);
                const double sysMedian = BenchVerdict::median(systemMemory.medianAdded);
                const double vlcPeak = BenchVerdict::median(m.peakAdded);
                const double vlcMedian = BenchVerdict::median(m.medianAdded);
                const BenchVerdict::Verdict peak = BenchVerdict::playMemory(vlcPeak, sysPeak, MemoryGoal);
                const BenchVerdict::Verdict median = BenchVerdict::playMemory(vlcMedian, sysMedian, MemoryGoal);
                // A play that stalled holds less: its figure says nothing.
                const bool allPlayed = m.played == MemoryRounds && systemMemory.played == MemoryRounds;
                const bool met = allPlayed && peak == BenchVerdict::Verdict::Met && median == BenchVerdict::Verdict::Met;
                allMet = allMet && met;
                std::printf("  libVLC's growth while playing against the desktop engine's: peak %s MB = %.2fx %s MB, "
                            "median %s MB = %.2fx %s MB (goal <= %.1fx each): %s\n",
                            qPrintable(signedMb(vlcPeak)), sysPeak > 0 ? vlcPeak / sysPeak : 0.0,
                            qPrintable(signedMb(sysPeak)), qPrintable(signedMb(vlcMedian)),
                            sysMedian > 0 ? vlcMedian / sysMedian : 0.0, qPrintable(signedMb(sysMedian)), MemoryGoal,
                            BenchVerdict::text(BenchVerdict::of(met)));
            }
        }
        if (raw == 1) {
            const Level start = Level::now();
            std::printf("%-20s %26.1f %16d %14d   (the movie's page open, before any play)\n", "", start.rss,
                        start.files, start.threads);
        }
        series((QByteArray(engineName) + ", movie").constData(), movies,
               [&] { return QMetaObject::invokeMethod(playButton, "clicked"); });

        QQuickItem *live = openSection("live");
        QObject *channels = live ? live->property("channels").value<QObject *>() : nullptr;
        if (!channels || !waitFor([&] { return channels->property("count").toInt() > 0; }, 20000))
            return failed("no channels");
        // A channel's first tap in the wide layout selects it (its preview
        // plays); each further tap opens it in the full player.
        const auto tapChannel = [&] {
            QVariant item;
            QMetaObject::invokeMethod(channels, "tap", Q_RETURN_ARG(QVariant, item), Q_ARG(int, 0), Q_ARG(bool, true));
            return item;
        };
        tapChannel();
        spin(1500);
        series((QByteArray(engineName) + ", live HLS").constData(), live, [&] {
            const QVariant item = tapChannel();
            live->setProperty("playing", item);
            return item.isValid();
        });
    }
    Q_UNUSED(signIn);
    std::printf("all goals: %s\n", allMet ? "met" : "NOT met");
    return 0;
}
