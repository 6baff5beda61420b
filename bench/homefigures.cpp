// The home and intro figures of bench_screens, in the running window against
// the sample operator (in this process, on a thread of its own): start to the
// first intro frame, the intro's frames, home after the route changes, frames
// while a 100,000-movie download shows its progress on the tiles, the route
// fades, and the idle home's processor use. One line per figure, then the gaps
// between frames over 32 ms with where they began: a gap is not always a slow
// frame, the intro also rests (nothing moves between the sweep and the fade).
#include "benchapp.h"
#include "benchcpu.h"
#include "benchframes.h"
#include "benchloop.h"
#include "fonts.h"
#include "procstat.h"
#include "memorysecretstore.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <QtQml/qqmlextensionplugin.h>
#include <QTest>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_HomePlugin)

namespace {

// Started when the program started.
const QElapsedTimer *g_clock = nullptr;
double g_preMainMs = 0;

using BenchCpu::cpuSeconds;
using BenchLoop::waitFor;

void report(const char *what, double value, const char *unit, const char *goal)
{
    std::printf("%-58s %9.1f %-4s (goal %s)\n", what, value, unit, goal);
    std::fflush(stdout);
}

void longFrames(const FrameLog &frames)
{
    const FrameGaps gaps = frames.gaps();
    if (gaps.over(32) > 0)
        std::printf("  %d frames over 32 ms (length@start, ms after the first frame): %s\n", gaps.over(32),
                    qPrintable(frames.longOnes(32)));
}

} // namespace

// `sinceStart` was started first thing in main().
int homeFigures(const QElapsedTimer &sinceStart)
{
    g_clock = &sinceStart;
    g_preMainMs = ProcStat::msSinceProcessStart() - sinceStart.nsecsElapsed() / 1e6;

    // The operator runs on a thread of its own, its catalogs made beforehand: the
    // figures are the program's, not the operator's making and sending of 33 MB.
    const qint64 operatorFrom = g_clock->nsecsElapsed();
    const BenchOperator op;
    const qint64 operatorNs = g_clock->nsecsElapsed() - operatorFrom;
    if (!op.started()) {
        std::fprintf(stderr, "the sample operator did not start\n");
        return 1;
    }

    QTemporaryDir dir;
    MemorySecretStore legacy;
    const AppRootOptions o = benchRootOptions(op.panelBase(), dir, &legacy);
    const qint64 rootFrom = g_clock->nsecsElapsed();
    AppRoot root(o);
    const qint64 rootNs = g_clock->nsecsElapsed() - rootFrom;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    root.expose(&engine);
    const qint64 loadFrom = g_clock->nsecsElapsed();
    engine.load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
    const qint64 loadNs = g_clock->nsecsElapsed() - loadFrom;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    FrameLog frames;
    QObject::connect(window, &QQuickWindow::frameSwapped, window,
                     [&] { frames.add(g_clock->nsecsElapsed()); }, Qt::DirectConnection);

    // Start to the first intro frame; the intro's frames.
    waitFor([&] { return frames.count() > 0; }, 10000);
    const double firstFrameMs = (frames.first() - operatorNs) / 1e6;
    report("start of the program to the first intro frame", firstFrameMs, "ms", "<= 400");
    std::printf("  of which: before main() %.0f ms (not counted above), web engine and application %.0f ms,\n"
                "  services %.0f ms, QML load %.0f ms, first frame after the load %.0f ms; the operator's\n"
                "  own start (%.0f ms) is left out\n",
                g_preMainMs, (operatorFrom) / 1e6, rootNs / 1e6, loadNs / 1e6,
                (frames.first() - loadFrom - loadNs) / 1e6, operatorNs / 1e6);
    waitFor([&] { return root.app().route() != Route::intro(); }, 15000);
    report("intro: frames per second", frames.gaps().fps, "fps", "60");
    report("intro: longest frame", frames.gaps().worstMs, "ms", "<= 32");
    longFrames(frames);

    // Sign in; home shown after the route changes.
    QQuickItem *content = window->contentItem();
    qint64 routeAt = 0;
    QObject::connect(&root.app(), &AppState::routeChanged, window, [&] { routeAt = g_clock->nsecsElapsed(); });
    frames.clear();
    auto signIn = root.app().login("demo", "demo", true);
    waitFor([&] { return findItem(content, QStringLiteral("homeView"), true) != nullptr; }, 10000);
    const int framesBefore = frames.count();
    waitFor([&] { return frames.count() > framesBefore; }, 5000);
    report("home shown after the route changes", (frames.last() - routeAt) / 1e6, "ms", "<= 100");
    QTest::qWait(500);
    report("route fade login -> home: longest frame", frames.gaps().worstMs, "ms", "<= 32");
    longFrames(frames);

    // A 100,000-movie download with its progress on the tiles.
    frames.clear();
    root.content().download(Section::Movies);
    waitFor([&] { return root.content().isReady(Section::Movies); }, 120000);
    report("100k-movie download on home: longest frame", frames.gaps().worstMs, "ms", "<= 32");
    longFrames(frames);

    // Fades home -> Movies -> home.
    frames.clear();
    root.app().goSection(QStringLiteral("movies"));
    QTest::qWait(600);
    report("route fade home -> Movies: longest frame", frames.gaps().worstMs, "ms", "<= 32");
    longFrames(frames);
    frames.clear();
    root.app().goHome();
    QTest::qWait(600);
    report("route fade Movies -> home: longest frame", frames.gaps().worstMs, "ms", "<= 32");
    longFrames(frames);

    // The idle home for 30 s.
    QTest::qWait(2000);
    const double cpu0 = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    frames.clear();
    {
        // A plain event loop: QTest::qWait wakes every 10 ms, which would be counted as the screen's.
        QEventLoop idleLoop;
        QTimer::singleShot(30000, &idleLoop, &QEventLoop::quit);
        idleLoop.exec();
    }
    report("idle home for 30 s: frames drawn", frames.count(), "", "few: the clock and carousel only");
    report("idle home for 30 s: share of one core", 100 * (cpuSeconds() - cpu0) / (idle.elapsed() / 1e3), "%",
           "< 2");
    return 0;
}
