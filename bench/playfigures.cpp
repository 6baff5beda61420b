// Playback and a still page in the app's own window (1280x800), beside their
// baselines measured in the same run:
//
// - the movie's page with nothing moving (the pointer away): the process's
//   share of a core, frames drawn and what still runs, beside an idle empty
//   Qt Quick window (bench_emptywindow, a process of its own); goal: nothing
//   drawn, about the empty window's share;
// - the sample operator's 1080p movie played from its page in the full player,
//   the controls hidden, on each engine: processor time of the app's threads a
//   second (the operator's serving thread left out), the window thread's share,
//   frames drawn and pictures received a second; beside `gst-launch-1.0 playbin`
//   with ximagesink on the same address (a process of its own); goal at most 2x.
//   The busiest threads are listed by name.
#include "playfigures.h"

#include "benchapp.h"
#include "benchframes.h"
#include "benchloop.h"
#include "playerreach.h"
#include "memorysecretstore.h"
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

// `gst-launch-1.0 playbin` with ximagesink on `url`: processor seconds a
// second over `seconds`, after `settleMs`; -1 when it could not run.
double gstLaunch(const QUrl &url, int settleMs, int seconds)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (program.isEmpty()) {
        std::printf("gst-launch-1.0 is missing (Debian: gstreamer1.0-tools, gstreamer1.0-x): no baseline\n");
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

// The floor of the figure: the same item on the same engine drawn by a bare
// VideoOutput filling a 1280x800 window of its own, nothing else on screen.
double bareVideoOutput(AppRoot &root, const PlayItem &item, PlayerEngine engine, const QList<int> &skip, int seconds,
                       double *fps)
{
    QQmlApplicationEngine qml;
    qml.loadData("import QtQuick\nimport QtQuick.Window\nimport QtMultimedia\n"
                 "Window { width: 1280; height: 800; visible: true; color: \"black\"\n"
                 "    property alias sink: out.videoSink\n"
                 "    VideoOutput { id: out; anchors.fill: parent } }");
    QObject *window = qml.rootObjects().value(0);
    if (!window)
        return -1;
    std::atomic<int> drawn{0};
    if (auto *w = qobject_cast<QQuickWindow *>(window))
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [&drawn] { ++drawn; }, Qt::DirectConnection);
    PlayerController ctl(root.playback(), item, engine);
    ctl.setVideoSink(window->property("sink").value<QObject *>());
    if (!waitFor([&] { return ctl.state() == PlayerController::State::Playing && ctl.clock()->time() > 0.2; }, 30000))
        return -1;
    spin(2000);
    drawn = 0;
    const auto t0 = ThreadCpu::threads();
    spin(seconds * 1000);
    double total = 0, windowThread = 0;
    ThreadCpu::between(t0, ThreadCpu::threads(), skip, &total, &windowThread);
    *fps = double(drawn) / seconds;
    ctl.stop();
    return total / seconds;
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
        const auto t0 = ThreadCpu::threads();
        const double clock0 = ctl->clock()->time();
        spin(seconds * 1000);
        double total = 0, windowThread = 0;
        const auto byName = ThreadCpu::between(t0, ThreadCpu::threads(), operatorThread, &total, &windowThread);
        const double played = ctl->clock()->time() - clock0;
        const int drawn = frames.count();
        const int got = pictures;
        movies->setProperty("playing", QVariant::fromValue<QObject *>(nullptr));
        waitFor([&] { return playerOf(movies) == nullptr; }, 10000);
        spin(3000); // the player's release, the progress saved
        if (raw == 1)
            pageStill("the movie's page after the player closed, still");

        const double gst = gstLaunch(url, 3000, seconds);
        double bareFps = 0;
        const double bare = bareVideoOutput(root, playItem, engineFromRaw(raw), operatorThread, seconds, &bareFps);
        const double app1 = total / seconds;
        std::printf("%-9s full player, controls hidden: %.3f s of processor a second (window thread %.3f), %.1f frames "
                    "drawn and %.1f pictures received a second, %.1f s played; gst-launch-1.0 playbin ! ximagesink "
                    "%.3f s: %.2fx (goal <= 2x): %s\n",
                    engineName, app1, windowThread / seconds, drawn / double(seconds), got / double(seconds), played,
                    gst, gst > 0 ? app1 / gst : 0.0, verdict(gst > 0 && app1 <= 2 * gst));
        std::printf("  the same on a bare VideoOutput in a window of its own (the drawing's floor): %.3f s a second, "
                    "%.1f frames drawn a second = %.2fx gst-launch-1.0; the app %.2fx the bare VideoOutput\n",
                    bare, bareFps, gst > 0 ? bare / gst : 0.0, bare > 0 ? app1 / bare : 0.0);
        // A loaded machine drops pictures, and fewer pictures cost less: the
        // cost of each one drawn tells the two apart.
        if (drawn > 0 && bareFps > 0)
            std::printf("  processor per frame drawn: the app %.1f ms, the bare VideoOutput %.1f ms\n",
                        1000 * app1 / (drawn / double(seconds)), 1000 * bare / bareFps);
        std::printf("  busiest threads: %s\n", qPrintable(busiest(byName, seconds, 6)));
        std::fflush(stdout);
        app.goHome();
        spin(1000);
    }
    Q_UNUSED(signIn);
    return 0;
}
