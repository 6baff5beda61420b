// The application's start and memory beside an empty Qt Quick window, each in
// a process of its own, in one run (bench_screens runs this first):
//
// - start: from the process's start (the kernel's record, so the loading of
//   the libraries counts; 10 ms steps) to the first frame: the app's intro
//   against bench_emptywindow's window; goal at most 1.2x;
// - memory with the large account (40,000 channels, 100,000 movies, 20,000
//   series), resident set: once signed in and downloaded; on a cached start
//   (the account remembered, the catalogs read from their files), once home
//   has settled, goal at most the empty window + 100 MB; after visiting every
//   section and the connection test, goal at most the empty window + 200 MB.
//
// The sample operator serves from this process; each app runs in a child
// process (bench_screens itself, in its child mode) that builds the app as
// main() does and prints its figures on standard output.
#include "appfigures.h"

#include "benchapp.h"
#include "benchloop.h"
#include "memorysecretstore.h"
#include "procstat.h"
#include "singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using BenchLoop::spin;
using BenchLoop::waitFor;

void put(const char *key, double value)
{
    std::printf("%s %.1f\n", key, value);
    std::fflush(stdout);
}

double rssMb() { return double(ProcStat::rssKb()) / 1024.0; }

// The resident set, and what of it the heap holds in use and free.
void putMemory(const char *key)
{
    put(key, rssMb());
    const struct mallinfo2 m = mallinfo2();
    put((std::string(key) + "_heap_used").c_str(), double(m.uordblks + m.hblkhd) / 1048576.0);
    put((std::string(key) + "_heap_free").c_str(), double(m.fordblks) / 1048576.0);
    if (qEnvironmentVariableIsSet("BENCH_TRIM")) {
        malloc_trim(0);
        put((std::string(key) + "_trimmed").c_str(), rssMb());
    }
}

// Figures a child printed, by key.
using Figures = std::map<std::string, double>;

Figures runChild(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    Figures out;
    if (!p.waitForStarted(10000))
        return out;
    // A blocking loop with a limit: the child's run is what is measured.
    waitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok = false;
        const double v = parts.size() == 2 ? parts[1].toDouble(&ok) : 0;
        if (ok)
            out[parts[0].toStdString()] = v;
    }
    return out;
}

struct Range
{
    QList<double> values;
    void add(const Figures &f, const char *key)
    {
        if (const auto it = f.find(key); it != f.end())
            values.append(it->second);
    }
    double median() const
    {
        if (values.isEmpty())
            return -1;
        QList<double> v = values;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    QString text(int decimals = 0) const
    {
        if (values.isEmpty())
            return QStringLiteral("none");
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("median %1 (%2-%3)").arg(median(), 0, 'f', decimals).arg(*lo, 0, 'f', decimals).arg(*hi, 0, 'f', decimals);
    }
};

const char *verdict(bool ok) { return ok ? "met" : "NOT met"; }

// ---- the child: the app, built as main() builds it ---------------------------------

QQuickItem *visibleItem(QQuickWindow *w, const char *name)
{
    for (QQuickItem *i : w->findChildren<QQuickItem *>(QString::fromLatin1(name)))
        if (i->isVisible())
            return i;
    return nullptr;
}

QQuickItem *currentScreen(QQuickWindow *w)
{
    QQuickItem *stack = findItem(w->contentItem(), QStringLiteral("screenStack"));
    return stack ? stack->property("current").value<QQuickItem *>() : nullptr;
}

bool allReady(ContentStore &content)
{
    return content.isReady(Section::Live) && content.isReady(Section::Movies) && content.isReady(Section::Series);
}

} // namespace

int appChild(const QStringList &args, double preMainMs)
{
    // mode, data folder, panel base, speed-test address
    if (args.size() < 4)
        return 2;
    const QString mode = args[0];
    const QString dataDir = args[1];
    MemorySecretStore legacy;
    const QTemporaryDir unused; // benchRootOptions takes a folder; every path is set below
    AppRootOptions o = benchRootOptions(args[2], unused, &legacy);
    const QDir dir(dataDir);
    o.dataDir = dataDir;
    o.prefsPath = dir.filePath(QStringLiteral("prefs.ini"));
    o.vaultPath = dir.filePath(QStringLiteral("vault.dat"));
    o.imageCacheDir = dir.filePath(QStringLiteral("images"));
    o.app.speedTestURL = QUrl(args[3]);

    put("t_main_ms", preMainMs);
    put("t_app_ms", ProcStat::msSinceProcessStart());
    putMemory("a_app_mb");
    SingleInstance instance(o.dataDir);
    if (instance.claim() == SingleInstance::Claim::running)
        return 3;
    AppRoot root(std::move(o));
    put("t_root_ms", ProcStat::msSinceProcessStart());
    putMemory("b_root_mb");
    QQmlApplicationEngine engine;
    engine.setOutputWarningsToStandardError(false);
    engine.addImportPath(QStringLiteral("qrc:/"));
    root.expose(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    put("t_loaded_ms", ProcStat::msSinceProcessStart());
    putMemory("c_loaded_mb");
    std::atomic<double> firstFrameMs{0};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (firstFrameMs.load() == 0) {
                firstFrameMs = ProcStat::msSinceProcessStart();
                BenchLoop::wake();
            }
        },
        Qt::DirectConnection);
    if (!waitFor([&] { return firstFrameMs.load() != 0; }, 20000))
        return 1;
    put("start_ms", firstFrameMs.load());
    spin(1000);
    putMemory("intro_mb");

    AppState &app = root.app();
    ContentStore &content = root.content();
    if (!waitFor([&] { return app.route() != Route::intro(); }, 20000))
        return 1;
    if (mode == QLatin1String("signin")) {
        auto signIn = app.login(QStringLiteral("demo"), QStringLiteral("demo"), true);
        if (!waitFor([&] { return app.route() == Route::home(); }, 20000))
            return 1;
        for (Section s : {Section::Live, Section::Movies, Section::Series})
            content.download(s);
        if (!waitFor([&] { return allReady(content); }, 240000))
            return 1;
        spin(3000);
        putMemory("downloaded_mb");
        QThreadPool::globalInstance()->waitForDone(); // the catalog files written
        return 0;
    }

    // A cached start: the remembered account goes straight home and its
    // catalogs come from their files; the other screens are read ahead.
    if (!waitFor([&] { return app.route() == Route::home(); }, 20000)
        || !waitFor([&] { return allReady(content); }, 60000))
        return 1;
    putMemory("loaded_mb");
    spin(8000);
    putMemory("cached_mb");

    for (const char *section : {"live", "movies", "series"}) {
        app.goSection(QString::fromLatin1(section));
        waitFor(
            [&] {
                QQuickItem *s = currentScreen(window);
                QQuickItem *v = s ? findItem(s, QStringLiteral("sectionView")) : nullptr;
                QObject *m = v ? v->property("sectionModel").value<QObject *>() : nullptr;
                return m && m->property("ready").toBool();
            },
            20000);
        spin(2500); // the fade, the first pictures
    }
    app.goHome();
    spin(1500);
    app.setSpeedTest(true);
    waitFor(
        [&] {
            QQuickItem *web = visibleItem(window, "speedTestWeb");
            return web && !web->property("loading").toBool() && web->property("loadProgress").toInt() == 100;
        },
        30000);
    spin(2000);
    app.setSpeedTest(false);
    spin(5000);
    putMemory("visited_mb");
    return 0;
}

int appFigures(int rounds)
{
    std::printf("\n== start and memory beside an empty Qt Quick window (each in a process of its own) ==\n");
    const BenchOperator op;
    if (!op.started()) {
        std::fprintf(stderr, "the sample operator did not start\n");
        return 1;
    }
    QTemporaryDir data;
    const QString self = QCoreApplication::applicationFilePath();
    const QString empty = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_emptywindow");
    const auto child = [&](const char *mode) {
        return QStringList{QStringLiteral("--app-child"), QString::fromLatin1(mode), data.path(), op.panelBase(),
                           op.speedTestUrl().toString()};
    };
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // the web engine refuses to run as root with it

    const Figures signedIn = runChild(self, child("signin"), 300000);
    if (!signedIn.count("downloaded_mb")) {
        std::printf("the first run did not sign in and download: no figures\n");
        return 1;
    }
    Range emptyStart, emptyRss, emptyMain, appStart, appMain, cached, visited;
    Figures lastCached;
    for (int r = 0; r < rounds; ++r) {
        const Figures e = runChild(empty, {QStringLiteral("8000")}, 60000);
        emptyStart.add(e, "start_ms");
        emptyMain.add(e, "t_main_ms");
        if (const auto it = e.find("rss_kb"); it != e.end())
            emptyRss.values.append(it->second / 1024.0);
        const Figures a = runChild(self, child("cached"), 300000);
        appStart.add(a, "start_ms");
        appMain.add(a, "t_main_ms");
        cached.add(a, "cached_mb");
        visited.add(a, "visited_mb");
        lastCached = a;
    }
    const double base = emptyRss.median();
    std::printf("empty Qt Quick window: first frame %s ms after the process started; resident %s MB\n",
                qPrintable(emptyStart.text()), qPrintable(emptyRss.text()));
    const double startRatio = appStart.median() / emptyStart.median();
    std::printf("app: first intro frame %s ms after the process started = %.2fx the empty window (goal <= 1.2x): %s\n",
                qPrintable(appStart.text()), startRatio, verdict(startRatio > 0 && startRatio <= 1.2));
    std::printf("  of which before main(): app %s ms, empty window %s ms\n", qPrintable(appMain.text()),
                qPrintable(emptyMain.text()));
    std::printf("app signed in, 160k items downloaded: %.1f MB = empty window + %.1f MB\n",
                signedIn.at("downloaded_mb"), signedIn.at("downloaded_mb") - base);
    std::printf("app cached start, home settled: %s MB = empty window + %.1f MB (goal <= +100 MB): %s\n",
                qPrintable(cached.text()), cached.median() - base,
                verdict(cached.median() > 0 && cached.median() - base <= 100));
    std::printf("app after every section and the connection test: %s MB = empty window + %.1f MB "
                "(goal <= +200 MB): %s\n",
                qPrintable(visited.text()), visited.median() - base,
                verdict(visited.median() > 0 && visited.median() - base <= 200));
    // Where the time and the memory go, along the last cached start: ms from the
    // process's start to main(), to the application object, to the services,
    // to the loaded QML; MB resident, and the heap's bytes in use and free.
    std::printf("  the last cached start, step by step:");
    for (const auto &[key, value] : lastCached)
        if (key != "start_ms")
            std::printf(" %s %.1f;", key.c_str(), value);
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}
