// The time from a user's action to the first picture drawn in the app's
// window (1280x800), on each engine, over `tries` tries each, beside a
// minimal player of the benchmark's own (bench_minimalplayer: Qt
// Multimedia's MediaPlayer and a VideoOutput, a process of its own, sharing
// none of the app's playback code) told to open the same address at the same
// moment (just before the action). Goal: each median at most 1.2x the
// minimal player's.
//
// - Play on the 1080p movie's page: the full player opens;
// - a channel picked in the Live TV list (wide layout): its preview plays
//   (the preview's own automatic engine: printed once);
// - the selected channel picked again: the full player opens on it;
// - next and previous channel in the full player.
//
// The app's picture counts once one of its window's video sinks, cleared for
// the new item or made for it, received a picture and a frame synchronised
// after that was drawn (picturewatch.h); the minimal player's the same way.
#include "firstpicture.h"

#include "benchapp.h"
#include "benchloop.h"
#include "benchverdict.h"
#include "library.h"
#include "memorysecretstore.h"
#include "minimalclient.h"
#include "picturewatch.h"
#include "playerreach.h"
#include "playitem.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using BenchLoop::spin;
using BenchLoop::waitFor;

constexpr qint64 MovieId = 1000003; // the sample operator's 1080p movie
constexpr double Goal = 1.2;

int failed(const char *what)
{
    std::fprintf(stderr, "first picture: %s\n", what);
    return 1;
}

QObject *playerVm(QQuickItem *view)
{
    auto *layer = view->findChild<QQuickItem *>(QStringLiteral("playerLayer"));
    QObject *player = layer ? layer->property("item").value<QObject *>() : nullptr;
    return player ? player->property("vm").value<QObject *>() : nullptr;
}

struct Series
{
    QString name;
    QList<double> app;
    QList<double> minimal;
    int tries = 0;
};

QString spread(const QList<double> &v)
{
    if (v.isEmpty())
        return QStringLiteral("none");
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1 ms (%2-%3)")
        .arg(BenchVerdict::median(v), 0, 'f', 0)
        .arg(*lo, 0, 'f', 0)
        .arg(*hi, 0, 'f', 0);
}

bool print(const Series &s)
{
    const BenchVerdict::Verdict v = BenchVerdict::firstPicture(s.app, s.minimal, s.tries, Goal);
    const double m = BenchVerdict::median(s.minimal);
    std::printf("%-44s app %-22s minimal player %-22s %5.2fx (goal <= %.1fx; pictures %lld + %lld of %d): %s\n",
                qPrintable(s.name), qPrintable(spread(s.app)), qPrintable(spread(s.minimal)),
                m > 0 ? BenchVerdict::median(s.app) / m : 0.0, Goal, qlonglong(s.app.size()),
                qlonglong(s.minimal.size()), s.tries, BenchVerdict::text(v));
    std::fflush(stdout);
    return v == BenchVerdict::Verdict::Met;
}

} // namespace

int firstPictureFigures(int tries)
{
    std::printf("\n== from the user's action to the first picture drawn in the app's window (1280x800), %d tries each, "
                "beside a minimal player (MediaPlayer + VideoOutput, a process of its own) opening the same address "
                "at the same moment; median (fastest-slowest) ==\n",
                tries);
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
    MinimalPlayer minimal;
    if (!minimal.start())
        return failed("the minimal player did not start");
    PictureWatch watch(window);

    const auto openSection = [&](const char *name) -> QQuickItem * {
        app.goSection(QString::fromLatin1(name));
        QQuickItem *view = nullptr;
        if (!waitFor(
                [&] {
                    view = sectionView(window);
                    QObject *m = view ? view->property("sectionModel").value<QObject *>() : nullptr;
                    return view && view->property("section").toString() == QLatin1String(name) && m
                           && m->property("ready").toBool();
                },
                20000))
            return nullptr;
        spin(1500);
        return view;
    };
    // One try: the minimal player told to open `url`, then the action.
    const auto timeOne = [&](Series &s, const QUrl &url, const std::function<void()> &act) {
        ++s.tries;
        watch.arm();
        const double t0 = BenchClock::monotonicMs();
        minimal.open(url);
        act();
        waitFor(
            [&] {
                watch.poll();
                return watch.drawnAt() >= 0 && minimal.pictureAt() >= 0;
            },
            30000);
        if (watch.drawnAt() >= 0)
            s.app << watch.drawnAt() - t0;
        if (minimal.pictureAt() >= 0)
            s.minimal << minimal.pictureAt() - t0;
    };
    const auto closeFull = [&](QQuickItem *view) {
        view->setProperty("playing", QVariant::fromValue<QObject *>(nullptr));
        waitFor([&] { return playerOf(view) == nullptr; }, 10000);
    };

    bool allMet = true;
    bool previewDone = false;
    for (const auto &[raw, engineName] : {std::pair{1, "GStreamer"}, std::pair{2, "libVLC"}}) {
        app.setEngineRaw(raw);

        // Play on the movie's page.
        QQuickItem *movies = openSection("movies");
        QQuickItem *playButton = movies ? openMoviePage(movies, MovieId) : nullptr;
        if (!playButton)
            return failed("no play button on the movie's page");
        spin(1500);
        QUrl movieUrl;
        {
            QMetaObject::invokeMethod(playButton, "clicked");
            PlayerController *ctl = nullptr;
            waitFor([&] { return (ctl = playerOf(movies)) && ctl->state() == PlayerController::State::Playing; },
                    30000);
            if (!ctl)
                return failed("the movie did not play");
            movieUrl = ctl->item().url;
            closeFull(movies);
        }
        Series movie{QString::fromLatin1(engineName) + QStringLiteral(", Play on the movie's page")};
        for (int i = 0; i < tries; ++i) {
            // From the movie's start, as the minimal player plays it.
            root.library().setProgress(Library::key(Section::Movies, MovieId), 1, 1);
            spin(1000);
            timeOne(movie, movieUrl, [&] { QMetaObject::invokeMethod(playButton, "clicked"); });
            spin(500);
            closeFull(movies);
            minimal.stop();
        }
        allMet = print(movie) && allMet;

        // The Live TV list, wide: a first tap selects a channel and its preview plays.
        QQuickItem *live = openSection("live");
        QObject *channels = live ? live->property("channels").value<QObject *>() : nullptr;
        if (!channels || !waitFor([&] { return channels->property("count").toInt() > 2; }, 20000))
            return failed("no channels");
        const auto tap = [&](int row, bool wide) {
            QVariant item;
            QMetaObject::invokeMethod(channels, "tap", Q_RETURN_ARG(QVariant, item), Q_ARG(int, row), Q_ARG(bool, wide));
            return item;
        };
        // A narrow tap gives the channel's item without selecting it.
        const QUrl urls[3] = {tap(0, false).value<PlayItem>().url, tap(1, false).value<PlayItem>().url,
                              tap(2, false).value<PlayItem>().url};
        tap(0, true);
        spin(3000);
        if (!previewDone) {
            previewDone = true;
            Series preview{QStringLiteral("(automatic engine) channel picked: preview")};
            for (int i = 0; i < tries; ++i) {
                const int row = 1 + i % 2;
                timeOne(preview, urls[row], [&] { tap(row, true); });
                spin(1500);
            }
            allMet = print(preview) && allMet;
            minimal.stop();
        }

        // The selected channel tapped again: the full player.
        Series full{QString::fromLatin1(engineName) + QStringLiteral(", channel picked again: full player")};
        for (int i = 0; i < tries; ++i) {
            const int row = 1 + i % 2;
            tap(row, true);
            spin(2500);
            timeOne(full, urls[row], [&] {
                const QVariant item = tap(row, true);
                live->setProperty("playing", item);
            });
            spin(500);
            closeFull(live);
            minimal.stop();
        }
        allMet = print(full) && allMet;

        // Next and previous channel in the full player, from channel 1.
        tap(1, true);
        spin(2500);
        live->setProperty("playing", tap(1, true));
        minimal.open(urls[1]);
        PlayerController *ctl = nullptr;
        if (!waitFor([&] { return (ctl = playerOf(live)) && ctl->state() == PlayerController::State::Playing; }, 30000))
            return failed("the channel did not play in the full player");
        waitFor([&] { return minimal.pictureAt() >= 0; }, 30000);
        spin(1500);
        QObject *vm = playerVm(live);
        Series next{QString::fromLatin1(engineName) + QStringLiteral(", next channel in the full player")};
        Series previous{QString::fromLatin1(engineName) + QStringLiteral(", previous channel in the full player")};
        int elsewhere = 0;
        for (int i = 0; i < 2 * tries; ++i) {
            const int step = i % 2 == 0 ? 1 : -1;
            const QUrl &url = urls[step > 0 ? 2 : 1];
            timeOne(step > 0 ? next : previous, url, [&] { QMetaObject::invokeMethod(vm, "zap", Q_ARG(int, step)); });
            elsewhere += playerOf(live) && playerOf(live)->item().url == url ? 0 : 1;
            spin(1500);
        }
        closeFull(live);
        minimal.stop();
        allMet = print(next) && allMet;
        allMet = print(previous) && allMet;
        if (elsewhere)
            std::printf("  %d zaps went to another channel than the one the minimal player opened\n", elsewhere);
        app.goHome();
        spin(1000);
    }
    Q_UNUSED(signIn);
    std::printf("all goals: %s\n", allMet ? "met" : "NOT met");
    return 0;
}
