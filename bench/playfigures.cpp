// Playback and a still page in the app's own window (1280x800), beside their
// baselines measured in the same run:
//
// - the movie's page with nothing moving (the pointer away): the process's
//   share of a core, frames drawn and what still runs, beside an idle empty
//   Qt Quick window (bench_emptywindow, a process of its own); goal: nothing
//   drawn, about the empty window's share;
// - the sample operator's 1080p movie played from its page in the full player,
//   the controls hidden, on each engine, every round from the movie's start
//   (no position saved from an earlier round): processor time of the app's
//   threads a second (the operator's serving thread left out), the window
//   thread's share, frames drawn and pictures received a second, the span of
//   the movie played; beside the floor: a minimal player of the benchmark's
//   own (bench_minimalplayer: Qt Multimedia's MediaPlayer and a VideoOutput
//   filling a 1280x800 window, a process of its own sharing none of the app's
//   playback code) playing the same address from its start. Goal: at most
//   1.15x the floor. A bare VideoOutput of the same item on the app's own
//   engine and controller, in a window of its own, is printed beside as the
//   part of the cost that is the app's screens (a slower engine or frame path
//   raises both it and the app). On a machine without a GPU every Qt Quick
//   frame is drawn by llvmpipe, so `gst-launch-1.0 playbin` with ximagesink
//   (a process of its own, drawing without GL) is printed beside them, not
//   judged against.
//   A round that played less than 90 % of its window, or drew pictures at
//   less than 90 % of the movie's rate, is not met whatever its cost.
//   The busiest threads are listed by name.
#include "playfigures.h"

#include "benchapp.h"
#include "benchframes.h"
#include "benchloop.h"
#include "benchverdict.h"
#include "library.h"
#include "playerreach.h"
#include "memorysecretstore.h"
#include "minimalclient.h"
#include "playbackclock.h"
#include "playercontroller.h"
#include "playerengine.h"
#include "threadcpu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVideoSink>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

using BenchLoop::spin;
using BenchLoop::waitFor;

constexpr qint64 MovieId = 1000003; // the sample operator's 1080p movie (30 s)
constexpr double MovieFps = 25;      // its pictures a second, as scripts/make-media makes it
// The app's play against the minimal player's: the goal.
constexpr double GoalOverFloor = 1.15;

int failed(const char *what)
{
    std::fprintf(stderr, "play figures: %s\n", what);
    return 1;
}

const char *verdict(bool ok) { return ok ? "met" : "NOT met"; }

QVideoSink *sinkOf(QQuickWindow *w)
{
    QQuickItem *surface = findItem(w->contentItem(), QStringLiteral("playerSurface"));
    if (!surface)
        return nullptr;
    for (QQuickItem *c : surface->childItems())
        if (auto *sink = c->property("videoSink").value<QVideoSink *>())
            return sink;
    return nullptr;
}

QStringList runningUnder(QObject *root)
{
    QStringList out;
    for (QObject *o : root->findChildren<QObject *>()) {
        const QByteArray cls = o->metaObject()->className();
        bool animation = false;
        for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
            animation = animation || QByteArray(m->className()) == "QQuickAbstractAnimation";
        if (animation && o->property("running").toBool())
            out << QString::fromLatin1(cls).section(QLatin1Char('_'), 0, 0) + QStringLiteral(" in ")
                       + QString::fromLatin1(o->parent() ? o->parent()->metaObject()->className() : "?")
                             .section(QLatin1Char('_'), 0, 0);
    }
    return out;
}

// The empty window's idle share of a core over `seconds`, once it has drawn.
double emptyWindowIdle(int seconds)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_emptywindow"));
    p.setArguments({QString::number((seconds + 4) * 1000)});
    p.start();
    if (!p.waitForStarted(10000))
        return -1;
    waitFor([&] { return p.canReadLine() || p.state() == QProcess::NotRunning; }, 20000);
    spin(2000);
    const long long a = ThreadCpu::processTicks(p.processId());
    spin(seconds * 1000);
    const long long b = ThreadCpu::processTicks(p.processId());
    p.kill();
    p.waitForFinished(5000);
    return a < 0 || b < 0 ? -1 : 100 * ThreadCpu::secondsOf(b - a) / seconds;
}

// `gst-launch-1.0 playbin` with ximagesink on `url`, a player that draws
// without GL: processor seconds a second over `seconds`, after `settleMs`;
// -1 when it could not run.
double gstLaunch(const QUrl &url, int settleMs, int seconds)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (program.isEmpty()) {
        std::printf("gst-launch-1.0 is missing (Debian: gstreamer1.0-tools, gstreamer1.0-x)\n");
        return -1;
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("-q"), QStringLiteral("playbin"), QStringLiteral("uri=") + url.toString(),
                    QStringLiteral("video-sink=ximagesink")});
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000))
        return -1;
    spin(settleMs);
    const long long a = ThreadCpu::processTicks(p.processId());
    spin(seconds * 1000);
    const long long b = ThreadCpu::processTicks(p.processId());
    const bool ran = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(5000);
    return a < 0 || b < 0 || !ran ? -1 : ThreadCpu::secondsOf(b - a) / seconds;
}

// A play's figures over a window of time.
struct PlayRound
{
    BenchVerdict::PlayWindow window;
    double from = 0;   // the movie's position as the window began
    double cpu = -1;   // processor seconds a second
};

// The app's engine and frame path without its screens: the same item on the
// same engine drawn by a bare VideoOutput filling a 1280x800 window of its
// own, nothing else on screen, from the movie's start.
PlayRound bareVideoOutput(AppRoot &root, PlayItem item, PlayerEngine engine, const QList<int> &skip, int seconds)
{
    PlayRound out;
    QQmlApplicationEngine qml;
    qml.loadData("import QtQuick\nimport QtQuick.Window\nimport QtMultimedia\n"
                 "Window { width: 1280; height: 800; visible: true; color: \"black\"\n"
                 "    property alias sink: out.videoSink\n"
                 "    VideoOutput { id: out; anchors.fill: parent } }");
    QObject *window = qml.rootObjects().value(0);
    if (!window)
        return out;
    std::atomic<int> drawn{0};
    std::atomic<int> pictures{0};
    if (auto *w = qobject_cast<QQuickWindow *>(window))
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [&drawn] { ++drawn; }, Qt::DirectConnection);
    auto *sink = window->property("sink").value<QVideoSink *>();
    if (sink)
        QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&pictures] { ++pictures; },
                         Qt::DirectConnection);
    item.startAt = 0;
    PlayerController ctl(root.playback(), item, engine);
    ctl.setVideoSink(sink);
    if (!waitFor([&] { return ctl.state() == PlayerController::State::Playing && ctl.clock()->time() > 0.2; }, 30000))
        return out;
    spin(2000);
    drawn = 0;
    pictures = 0;
    out.from = ctl.clock()->time();
    const auto t0 = ThreadCpu::threads();
    spin(seconds * 1000);
    double total = 0, windowThread = 0;
    ThreadCpu::between(t0, ThreadCpu::threads(), skip, &total, &windowThread);
    out.window = {double(seconds), ctl.clock()->time() - out.from, pictures.load(), drawn.load()};
    out.cpu = total / seconds;
    ctl.stop();
    return out;
}

// The floor: the minimal player (a process of its own) playing `url` from its
// start, measured as the bare VideoOutput is: 2 s after its first picture,
// over `seconds`.
PlayRound minimalRound(MinimalPlayer &minimal, const QUrl &url, int seconds)
{
    PlayRound out;
    minimal.open(url);
    if (!waitFor([&] { return minimal.pictureAt() >= 0; }, 30000)) {
        minimal.stop();
        return out;
    }
    spin(2000);
    const MinimalPlayer::Count a = minimal.count();
    const long long ta = ThreadCpu::processTicks(minimal.pid());
    spin(seconds * 1000);
    const long long tb = ThreadCpu::processTicks(minimal.pid());
    const MinimalPlayer::Count b = minimal.count();
    minimal.stop();
    if (ta < 0 || tb < 0 || a.pictures < 0 || b.pictures < 0)
        return out;
    out.from = a.position;
    out.window = {double(seconds), b.position - a.position, b.pictures - a.pictures, b.drawn - a.drawn};
    out.cpu = ThreadCpu::secondsOf(tb - ta) / seconds;
    return out;
}

// "<pictures> pictures received and <frames> drawn a second, <from>-<to> s of the movie played".
QString playedText(const PlayRound &r)
{
    const BenchVerdict::PlayWindow &w = r.window;
    return QStringLiteral("%1 pictures received and %2 frames drawn a second, %3-%4 s of the movie played")
        .arg(w.seconds > 0 ? w.pictures / w.seconds : 0.0, 0, 'f', 1)
        .arg(w.seconds > 0 ? w.drawn / w.seconds : 0.0, 0, 'f', 1)
        .arg(r.from, 0, 'f', 1)
        .arg(r.from + w.played, 0, 'f', 1);
}

QString busiest(const QMap<QString, double> &byName, int seconds, int n)
{
    QList<std::pair<double, QString>> rows;
    for (auto it = byName.begin(); it != byName.end(); ++it)
        rows.append({it.value(), it.key()});
    std::sort(rows.rbegin(), rows.rend());
    QStringList out;
    for (int i = 0; i < rows.size() && i < n; ++i)
        out << QStringLiteral("%1 %2 %").arg(rows[i].second).arg(100 * rows[i].first / seconds, 0, 'f', 1);
    return out.join(QStringLiteral(", "));
}

} // namespace

int playFigures(int seconds)
{
    std::printf("\n== the 1080p movie's page and its play in the app's window (1280x800), %d s each ==\n", seconds);
    BenchOperator op(CatalogSize{}, QStringLiteral(LUMORA_MEDIA_DIR));
    if (!op.started())
        return failed("the sample operator did not start");
    const QList<int> operatorThread{op.threadId()};
    MinimalPlayer minimal;
    if (!minimal.start())
        return failed("the minimal player did not start");
    QTemporaryDir dir;
    MemorySecretStore legacy;
    AppRoot root(benchRootOptions(op.panelBase(), dir, &legacy));
    AppState &app = root.app();
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadAppWindow(engine, root);
    if (!window)
        return failed("no window");
    FrameLog frames;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&] { frames.add(QDateTime::currentMSecsSinceEpoch()); },
        Qt::DirectConnection);
    if (!waitFor([&] { return app.route() != Route::intro(); }, 20000))
        return failed("the intro did not end");
    auto signIn = app.login(QStringLiteral("demo"), QStringLiteral("demo"), true);
    if (!waitFor([&] { return app.route() == Route::home(); }, 10000))
        return failed("no sign-in");
    root.content().download(Section::Movies);
    if (!waitFor([&] { return root.content().isReady(Section::Movies); }, 120000))
        return failed("no catalog");
    // The pointer away from the window: nothing hovers.
    QCursor::setPos(window->screen(), QPoint(window->screen()->size().width() - 2, window->screen()->size().height() - 2));

    const QPoint away(window->screen()->size().width() - 2, window->screen()->size().height() - 2);
    const double emptyShare = emptyWindowIdle(seconds);
    const auto pageStill = [&](const char *label) {
        frames.clear();
        const auto t0 = ThreadCpu::threads();
        spin(seconds * 1000);
        double total = 0, windowThread = 0;
        const auto byName = ThreadCpu::between(t0, ThreadCpu::threads(), operatorThread, &total, &windowThread);
        const double share = 100 * total / seconds;
        const QStringList running = runningUnder(window->contentItem());
        std::printf("%s: %.2f %% of a core, %d frames drawn (goal: none); an idle empty window: %.2f %%: %s\n", label,
                    share, frames.count(), emptyShare, verdict(frames.count() == 0 && share <= emptyShare + 0.5));
        std::printf("  busiest threads: %s; animations running: %s\n", qPrintable(busiest(byName, seconds, 4)),
                    running.isEmpty() ? "none" : qPrintable(running.join(QStringLiteral("; "))));
        std::fflush(stdout);
    };
    bool first = true;
    for (const auto &[raw, engineName] : {std::pair{1, "GStreamer"}, std::pair{2, "libVLC"}}) {
        app.setEngineRaw(raw);
        // Every round from the movie's start: an earlier round's play (or its
        // bare VideoOutput) may have saved a position, and the page would then
        // continue from it into the movie's end. A play saved as finished
        // leaves no position.
        root.library().setProgress(Library::key(Section::Movies, MovieId), 1, 1);
        app.goSection(QStringLiteral("movies"));
        QQuickItem *movies = nullptr;
        if (!waitFor(
                [&] {
                    movies = sectionView(window);
                    QObject *m = movies ? movies->property("sectionModel").value<QObject *>() : nullptr;
                    return m && m->property("ready").toBool();
                },
                20000))
            return failed("the movies did not load");
        QQuickItem *playButton = openMoviePage(movies, MovieId);
        if (!playButton)
            return failed("no play button on the movie's page");
        if (QQuickItem *restart = movies->findChild<QQuickItem *>(QStringLiteral("detailRestart"));
            restart && restart->isVisible())
            return failed("the movie's page offers to continue from a saved position");
        spin(3000); // the page's fade, its pictures

        if (first) {
            first = false;
            pageStill("the movie's page, still");
            // The pointer resting on the page, over its text.
            if (QQuickItem *plot = movies->findChild<QQuickItem *>(QStringLiteral("detailPlot"))) {
                QCursor::setPos(window->screen(), window->mapToGlobal(plot->mapToScene(QPointF(20, 10)).toPoint()));
                spin(1500);
                pageStill("the movie's page, the pointer resting on it");
                QCursor::setPos(window->screen(), away);
                spin(1500);
            }
            // At the window's smallest size the plot scrolls.
            const QSize full = window->size();
            window->resize(window->minimumSize());
            spin(2000);
            pageStill("the movie's page at the window's smallest size, still");
            window->resize(full);
            spin(2000);
        }

        QMetaObject::invokeMethod(playButton, "clicked");
        PlayerController *ctl = nullptr;
        if (!waitFor(
                [&] {
                    ctl = playerOf(movies);
                    return ctl && ctl->state() == PlayerController::State::Playing && ctl->clock()->time() > 0.2;
                },
                30000))
            return failed("the movie did not play");
        const PlayItem playItem = ctl->item();
        const QUrl url = playItem.url;
        QVideoSink *sink = sinkOf(window);
        std::atomic<int> pictures{0};
        if (sink)
            QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&pictures] { ++pictures; },
                             Qt::DirectConnection);
        spin(4500); // the controls hide
        frames.clear();
        pictures = 0;
        PlayRound inApp;
        inApp.from = ctl->clock()->time();
        const auto t0 = ThreadCpu::threads();
        spin(seconds * 1000);
        double total = 0, windowThread = 0;
        const auto byName = ThreadCpu::between(t0, ThreadCpu::threads(), operatorThread, &total, &windowThread);
        inApp.window = {double(seconds), ctl->clock()->time() - inApp.from, pictures.load(), frames.count()};
        inApp.cpu = total / seconds;
        movies->setProperty("playing", QVariant::fromValue<QObject *>(nullptr));
        waitFor([&] { return playerOf(movies) == nullptr; }, 10000);
        spin(3000); // the player's release, the progress saved
        if (raw == 1)
            pageStill("the movie's page after the player closed, still");

        const double gst = gstLaunch(url, 3000, seconds);
        const PlayRound floor = minimalRound(minimal, url, seconds);
        const PlayRound bare = bareVideoOutput(root, playItem, engineFromRaw(raw), operatorThread, seconds);
        const QString appShort = BenchVerdict::playShortfall(inApp.window, MovieFps);
        const QString floorShort = BenchVerdict::playShortfall(floor.window, MovieFps);
        const QString bareShort = BenchVerdict::playShortfall(bare.window, MovieFps);
        const BenchVerdict::Verdict v =
            BenchVerdict::playCost(inApp.window, inApp.cpu, floor.window, floor.cpu, MovieFps, GoalOverFloor);
        std::printf("%-9s full player, controls hidden: %.3f s of processor a second (window thread %.3f), %s\n",
                    engineName, inApp.cpu, windowThread / seconds, qPrintable(playedText(inApp)));
        std::printf("  the minimal player (MediaPlayer + VideoOutput, a process of its own), the floor: %.3f s a second, "
                    "%s\n",
                    floor.cpu, qPrintable(playedText(floor)));
        std::printf("  the app %.2fx the minimal player (goal <= %.2fx, each playing >= 90 %% of its %d s at >= 90 %% "
                    "of the movie's %.0f pictures a second): %s%s%s%s%s\n",
                    floor.cpu > 0 ? inApp.cpu / floor.cpu : 0.0, GoalOverFloor, seconds, MovieFps,
                    BenchVerdict::text(v), appShort.isEmpty() ? "" : "; the app: ", qPrintable(appShort),
                    floorShort.isEmpty() ? "" : "; the minimal player: ", qPrintable(floorShort));
        std::printf("  a bare VideoOutput on the app's own engine, in a window of its own: %.3f s a second, %s; the "
                    "app's screens cost %.2fx it%s%s\n",
                    bare.cpu, qPrintable(playedText(bare)), bare.cpu > 0 ? inApp.cpu / bare.cpu : 0.0,
                    bareShort.isEmpty() ? "" : "; the bare VideoOutput: ", qPrintable(bareShort));
        if (gst > 0)
            std::printf("  gst-launch-1.0 playbin ! ximagesink, the player that draws without GL: %.3f s a second; "
                        "the app %.2fx, the minimal player %.2fx it\n",
                        gst, inApp.cpu / gst, floor.cpu > 0 ? floor.cpu / gst : 0.0);
        else
            std::printf("  gst-launch-1.0 playbin ! ximagesink, the player that draws without GL: did not run\n");
        // A loaded machine drops pictures, and fewer pictures cost less: the
        // cost of each one drawn tells them apart.
        if (inApp.window.drawn > 0 && floor.window.drawn > 0 && bare.window.drawn > 0)
            std::printf("  processor per frame drawn: the app %.1f ms, the minimal player %.1f ms, the bare VideoOutput "
                        "%.1f ms\n",
                        1000 * inApp.cpu * seconds / inApp.window.drawn, 1000 * floor.cpu * seconds / floor.window.drawn,
                        1000 * bare.cpu * seconds / bare.window.drawn);
        std::printf("  busiest threads: %s\n", qPrintable(busiest(byName, seconds, 6)));
        std::fflush(stdout);
        app.goHome();
        spin(1000);
    }
    Q_UNUSED(signIn);
    return 0;
}
