// The home and intro figures of bench_screens, in the running window against
// the sample operator (in this process, on a thread of its own): start to the
// first intro frame, the intro's frames, home after the route changes, frames
// while a 100,000-movie download shows its progress on the tiles, the route
// fades, and the idle home's processor use. One line per figure, then the gaps
// between frames over 32 ms with where they began: a gap is not always a slow
// frame, the intro also rests (nothing moves between the sweep and the fade).
#include "approot.h"
#include "benchcpu.h"
#include "benchloop.h"
#include "fonts.h"
#include "memorysecretstore.h"
#include "sampleoperator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <QtQml/qqmlextensionplugin.h>
#include <QTest>
#include <cstdio>
#include <time.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_HomePlugin)

namespace {

// Started when the program started.
const QElapsedTimer *g_clock = nullptr;
double g_preMainMs = 0;

// From the process's start (the kernel's record, in clock ticks) to now.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return 0;
    const double startSecs = fields.at(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (now.tv_sec + now.tv_nsec / 1e9 - startSecs) * 1e3;
}

// Frame intervals between two points of the run.
struct FrameLog
{
    QList<qint64> swaps; // ns since start
    void clear() { swaps.clear(); }
    int count() const { return int(swaps.size()); }
    double maxGapMs() const
    {
        qint64 worst = 0;
        for (int i = 1; i < swaps.size(); ++i)
            worst = std::max(worst, swaps[i] - swaps[i - 1]);
        return worst / 1e6;
    }
    // Frames that took longer than `ms`, and where the longest began (ms after the first frame).
    int over(double ms) const
    {
        int n = 0;
        for (int i = 1; i < swaps.size(); ++i)
            n += (swaps[i] - swaps[i - 1]) / 1e6 > ms;
        return n;
    }
    // "length@start" of each frame over `ms`, its start in ms after the first frame.
    QString longOnes(double ms) const
    {
        QStringList out;
        for (int i = 1; i < swaps.size(); ++i)
            if ((swaps[i] - swaps[i - 1]) / 1e6 > ms)
                out << QStringLiteral("%1@%2").arg((swaps[i] - swaps[i - 1]) / 1e6, 0, 'f', 0)
                           .arg((swaps[i - 1] - swaps[0]) / 1e6, 0, 'f', 0);
        return out.join(QLatin1Char(' '));
    }
    double fps() const
    {
        if (swaps.size() < 2)
            return 0;
        return (swaps.size() - 1) / ((swaps.last() - swaps.first()) / 1e9);
    }
};

using BenchCpu::cpuSeconds;
using BenchLoop::waitFor;

QQuickItem *find(QQuickItem *from, const QString &name)
{
    for (QQuickItem *c : from->childItems()) {
        if (c->objectName() == name && c->isVisible())
            return c;
        if (QQuickItem *f = find(c, name))
            return f;
    }
    return nullptr;
}

void report(const char *what, double value, const char *unit, const char *goal)
{
    std::printf("%-58s %9.1f %-4s (goal %s)\n", what, value, unit, goal);
    std::fflush(stdout);
}

void longFrames(const FrameLog &frames)
{
    if (frames.over(32) > 0)
        std::printf("  %d frames over 32 ms (length@start, ms after the first frame): %s\n", frames.over(32),
                    qPrintable(frames.longOnes(32)));
}

} // namespace

// `sinceStart` was started first thing in main().
int homeFigures(const QElapsedTimer &sinceStart)
{
    g_clock = &sinceStart;
    g_preMainMs = msSinceProcessStart() - sinceStart.nsecsElapsed() / 1e6;

    // The operator runs on a thread of its own, its catalogs made beforehand: the
    // figures are the program's, not the operator's making and sending of 33 MB.
    SampleOperatorOptions so;
    so.panelKey = AppConfig::fromBuild().panelKey;
    const qint64 operatorFrom = g_clock->nsecsElapsed();
    QThread opThread;
    QObject opContext;
    opContext.moveToThread(&opThread);
    opThread.start();
    std::unique_ptr<SampleOperator> op;
    QString panelBase;
    QMetaObject::invokeMethod(
        &opContext,
        [&] {
            op = std::make_unique<SampleOperator>(so);
            if (!op->start())
                return;
            panelBase = op->panelBase();
            for (IptvServer *s : op->iptvServers()) {
                s->setCatalogSize(CatalogSize::large());
                s->catalog();
            }
        },
        Qt::BlockingQueuedConnection);
    const auto stopOperator = qScopeGuard([&] {
        QMetaObject::invokeMethod(&opContext, [&] { op.reset(); }, Qt::BlockingQueuedConnection);
        opThread.quit();
        opThread.wait();
    });
    const qint64 operatorNs = g_clock->nsecsElapsed() - operatorFrom;
    if (panelBase.isEmpty()) {
        std::fprintf(stderr, "the sample operator did not start\n");
        return 1;
    }

    QTemporaryDir dir;
    MemorySecretStore legacy;
    AppRootOptions o;
    o.app = AppConfig::withPanelBase(panelBase);
    o.dataDir = dir.path();
    o.prefsPath = dir.filePath("prefs.ini");
    o.vaultPath = dir.filePath("vault.dat");
    o.machineId = [] { return QByteArray("bench-machine"); };
    o.legacy = &legacy;
    o.preferredLanguages = {"en-US"};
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
                     [&] { frames.swaps.append(g_clock->nsecsElapsed()); }, Qt::DirectConnection);

    // Start to the first intro frame; the intro's frames.
    waitFor([&] { return frames.count() > 0; }, 10000);
    const double firstFrameMs = (frames.swaps.value(0) - operatorNs) / 1e6;
    report("start of the program to the first intro frame", firstFrameMs, "ms", "<= 400");
    std::printf("  of which: before main() %.0f ms (not counted above), web engine and application %.0f ms,\n"
                "  services %.0f ms, QML load %.0f ms, first frame after the load %.0f ms; the operator's\n"
                "  own start (%.0f ms) is left out\n",
                g_preMainMs, (operatorFrom) / 1e6, rootNs / 1e6, loadNs / 1e6,
                (frames.swaps.value(0) - loadFrom - loadNs) / 1e6, operatorNs / 1e6);
    waitFor([&] { return root.app().route() != Route::intro(); }, 15000);
    report("intro: frames per second", frames.fps(), "fps", "60");
    report("intro: longest frame", frames.maxGapMs(), "ms", "<= 32");
    longFrames(frames);

    // Sign in; home shown after the route changes.
    QQuickItem *content = window->contentItem();
    qint64 routeAt = 0;
    QObject::connect(&root.app(), &AppState::routeChanged, window, [&] { routeAt = g_clock->nsecsElapsed(); });
    frames.clear();
    auto signIn = root.app().login("demo", "demo", true);
    waitFor([&] { return find(content, "homeView") != nullptr; }, 10000);
    const int framesBefore = frames.count();
    waitFor([&] { return frames.count() > framesBefore; }, 5000);
    report("home shown after the route changes", (frames.swaps.last() - routeAt) / 1e6, "ms", "<= 100");
    QTest::qWait(500);
    report("route fade login -> home: longest frame", frames.maxGapMs(), "ms", "<= 32");
    longFrames(frames);

    // A 100,000-movie download with its progress on the tiles.
    frames.clear();
    root.content().download(Section::Movies);
    waitFor([&] { return root.content().isReady(Section::Movies); }, 120000);
    report("100k-movie download on home: longest frame", frames.maxGapMs(), "ms", "<= 32");
    longFrames(frames);

    // Fades home -> Movies -> home.
    frames.clear();
    root.app().goSection(QStringLiteral("movies"));
    QTest::qWait(600);
    report("route fade home -> Movies: longest frame", frames.maxGapMs(), "ms", "<= 32");
    longFrames(frames);
    frames.clear();
    root.app().goHome();
    QTest::qWait(600);
    report("route fade Movies -> home: longest frame", frames.maxGapMs(), "ms", "<= 32");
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
