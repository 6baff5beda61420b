// The app as main() builds it (through the same start sequence, AppStart),
// for the start and memory figures of bench_screens (appfigures.cpp): the
// same libraries and nothing more (no sample operator, no test or benchmark
// library), so the time before main() and the resident memory are the
// program's own. It prints its figures on
// standard output, one "key value" a line, and ends.
//   bench_appchild signin|cached <data folder> <panel base> <speed-test address>
// "signin" signs in as demo and downloads the catalogs; "cached" starts with
// the remembered account, settles home, then visits every section and the
// connection test.
#include "appplugins.h"
#include "appstart.h"
#include "benchloop.h"
#include "contentframe.h"
#include "benchroot.h"
#include "mallocarenas.h"
#include "memorysecretstore.h"
#include "procstat.h"
#include "runtimedir.h"
#include "sessionbus.h"
#include "singleinstance.h"
#include "textarena.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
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

void putMappings(const char *key);

// The resident set, and what of it the heap holds in use and free, and the
// catalogs' text chunks.
void putMemory(const char *key, bool wholeTree = true)
{
    put(key, rssMb());
    if (const long long pss = ProcStat::pssKb(); pss >= 0)
        put((std::string(key) + "_pss").c_str(), double(pss) / 1024.0);
    // As the user gets it: the process and its helpers (the web engine's).
    if (wholeTree) {
        const ProcStat::TreeMemory tree = ProcStat::treeMemory();
        put((std::string(key) + "_tree_rss").c_str(), double(tree.rssKb) / 1024.0);
        put((std::string(key) + "_tree_pss").c_str(), double(tree.pssKb) / 1024.0);
        put((std::string(key) + "_tree_processes").c_str(), tree.processes);
        put((std::string(key) + "_tree_unread").c_str(), tree.unread);
    }
    const struct mallinfo2 m = mallinfo2();
    put((std::string(key) + "_heap_used").c_str(), double(m.uordblks + m.hblkhd) / 1048576.0);
    put((std::string(key) + "_heap_free").c_str(), double(m.fordblks) / 1048576.0);
    // The catalogs' texts, mapped past the allocator.
    put((std::string(key) + "_text_chunks").c_str(),
        double(TextArena::liveChunks()) * double(TextArena::kChunkBytes) / 1048576.0);
    putMappings(key);
    // For a heap profiler: BENCH_END_AT names the figure after which the
    // process ends at once, so what is held then shows as never freed.
    if (qEnvironmentVariable("BENCH_END_AT") == QLatin1String(key))
        std::_Exit(0);
    if (qEnvironmentVariableIsSet("BENCH_TRIM")) {
        malloc_trim(0);
        put((std::string(key) + "_trimmed").c_str(), rssMb());
    }
}

// With BENCH_SMAPS set: the resident set by mapping (the heap, other anonymous
// memory, each library), largest first, appended to the file it names.
void putMappings(const char *key)
{
    if (!qEnvironmentVariableIsSet("BENCH_SMAPS"))
        return;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    std::map<std::string, long long> kb;
    std::map<std::string, long long> dirty;
    std::string name;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.at(0) >= '0' && line.at(0) <= '9' || (line.at(0) >= 'a' && line.at(0) <= 'f' && line.contains('-'))) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            name = parts.size() >= 6 ? parts.mid(5).join(' ').toStdString() : std::string("[anon]");
            const auto slash = name.rfind('/');
            if (slash != std::string::npos)
                name = name.substr(slash + 1);
        } else if (line.startsWith("Rss:")) {
            kb[name] += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        } else if (line.startsWith("Private_Dirty:")) {
            dirty[name] += line.mid(14).trimmed().split(' ').value(0).toLongLong();
        }
    }
    std::vector<std::pair<long long, std::string>> rows;
    for (const auto &[n, v] : kb)
        rows.emplace_back(v, n);
    std::sort(rows.rbegin(), rows.rend());
    FILE *out = std::fopen(qgetenv("BENCH_SMAPS").constData(), "a");
    if (!out)
        return;
    std::fprintf(out, "== %s mappings (kB):", key);
    for (size_t i = 0; i < rows.size() && i < 90; ++i)
        std::fprintf(out, " %s %lld (dirty %lld);", rows[i].second.c_str(), rows[i].first, dirty[rows[i].second]);
    std::fprintf(out, "\n");
    std::fclose(out);
}

// The processes this one started that still run (the web engine's helpers).
int childProcesses()
{
    int n = 0;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        n += f.value(1) == self.toLatin1() ? 1 : 0;
    }
    return n;
}

// Whether the web engine's library is in the process now.
bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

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

int run(QQuickWindow *window, AppRoot &root, const QString &mode)
{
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
    put("cached_webengine_mapped", webEngineMapped() ? 1 : 0);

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
    putMemory("sections_mb");
    app.setSpeedTest(true);
    const bool loaded = waitFor(
        [&] {
            QQuickItem *web = visibleItem(window, "speedTestWeb");
            return web && !web->property("loading").toBool() && web->property("loadProgress").toInt() == 100;
        },
        30000);
    put("speedtest_loaded", loaded ? 1 : 0);
    spin(2000);
    app.setSpeedTest(false);
    spin(5000);
    putMemory("visited_mb");
    put("visited_child_processes", childProcesses());
    // BENCH_LATE_MS: the memory once more that long after the test closed.
    if (const int lateMs = qEnvironmentVariableIntValue("BENCH_LATE_MS"); lateMs > 5000) {
        spin(lateMs - 5000);
        putMemory("late_mb");
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const double preMainMs = ProcStat::msSinceProcessStart();
    if (argc < 5)
        return 2;
    limitMallocArenas(); // as main() does
    provideRuntimeDir(QDir::tempPath());
    disableBusAutolaunch();
    const QString dataDir = QString::fromLocal8Bit(argv[2]);
    SingleInstance instance(dataDir);
    if (instance.claim() == SingleInstance::Claim::running)
        return 3;
    AppStart::prepareProcess();
    QGuiApplication qapp(argc, argv);
    const double appMs = ProcStat::msSinceProcessStart();

    const QStringList args = qapp.arguments().mid(1);
    const QString mode = args[0];
    MemorySecretStore legacy;
    const QTemporaryDir unused; // benchRootOptions takes a folder; every path is set below
    AppStart start([&] {
        const QDir dir(dataDir);
        AppRootOptions o = benchRootOptions(args[2], unused, &legacy);
        o.dataDir = dir.path();
        o.prefsPath = dir.filePath(QStringLiteral("prefs.ini"));
        o.vaultPath = dir.filePath(QStringLiteral("vault.dat"));
        o.imageCacheDir = dir.filePath(QStringLiteral("images"));
        o.app.speedTestURL = QUrl(args[3]);
        return o;
    });
    instance.listen();

    // Along the start: ms from the process's start to main(), to the
    // application object, to the window made, to its first frame, to the
    // services, to the window filled; MB resident on the way.
    std::atomic<double> firstFrameMs{0};
    std::atomic<double> glowFrameMs{0};
    std::atomic<int> libsAtFrame{0};
    std::unique_ptr<ContentFrame> contentFrame;
    double shownMs = 0;
    double rootMs = 0;
    double loadedMs = 0;
    QObject::connect(&start, &AppStart::windowShown, &start, [&] {
        shownMs = ProcStat::msSinceProcessStart();
        // The first frame with something on the window's colour: the window's
        // own copy of the intro's glow, drawn before the intro itself is in.
        contentFrame = std::make_unique<ContentFrame>(start.window(), start.window()->color(), [&] {
            glowFrameMs = ProcStat::msSinceProcessStart();
            BenchLoop::wake();
        });
        QObject::connect(
            start.window(), &QQuickWindow::frameSwapped, start.window(),
            [&] {
                if (firstFrameMs.load() == 0) {
                    firstFrameMs = ProcStat::msSinceProcessStart();
                    libsAtFrame = ProcStat::mappedLibraries("app");
                    BenchLoop::wake();
                }
            },
            Qt::DirectConnection);
    });
    QObject::connect(&start, &AppStart::servicesBuilt, &start, [&] {
        rootMs = ProcStat::msSinceProcessStart();
        putMemory("b_root_mb", false); // along the start: no walk through every process
    });
    QObject::connect(&start, &AppStart::started, &start, [&] { loadedMs = ProcStat::msSinceProcessStart(); });
    if (!start.start())
        return 1;
    if (!waitFor([&] { return loadedMs != 0 && glowFrameMs.load() != 0; }, 20000))
        return 1;
    contentFrame.reset();
    put("t_main_ms", preMainMs);
    put("t_app_ms", appMs);
    put("t_shown_ms", shownMs);
    put("t_frame_ms", firstFrameMs.load());
    put("t_root_ms", rootMs);
    put("t_loaded_ms", loadedMs);
    put("start_ms", firstFrameMs.load());
    put("glow_ms", glowFrameMs.load());
    put("libs_at_frame", libsAtFrame.load());
    put("start_webengine_mapped", webEngineMapped() ? 1 : 0);
    putMemory("c_loaded_mb");
    spin(1000);
    putMemory("intro_mb");
    return run(start.window(), *start.root(), mode);
}
