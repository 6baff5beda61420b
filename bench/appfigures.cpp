// The application's start and memory beside an empty Qt Quick window, each in
// a process of its own, in one run (bench_screens runs this first):
//
// - start: from the process's start (the kernel's record, so the loading of
//   the libraries counts; 10 ms steps) to the first frame: the app's intro
//   against bench_emptywindow's window; goal at most 1.2x. The app shows its
//   window before it builds its services and fills the window (AppStart), and
//   bench_appchild runs that same sequence; and to the first frame with
//   something drawn on the window's colour, which is the window's own copy of
//   the intro's glow (drawn while the services are built, before the intro
//   itself is in): goal at most 1.5x the empty window's first frame;
// - memory with the large account (40,000 channels, 100,000 movies, 20,000
//   series), resident set: once signed in and downloaded; on a cached start
//   (the account remembered, the catalogs read from their files), once home
//   has settled, goal at most the empty window + 100 MB; after visiting every
//   section and the connection test, goal at most the empty window + 200 MB.
//   The same goals for the whole process tree (the web engine's helper
//   processes with the app) go by its proportional set size (PSS: a page
//   shared by n processes counts 1/n; the resident sets summed count the
//   libraries the app and the web engine's launcher share once in each),
//   beside the empty window's; both are printed. A process whose memory
//   cannot be read is counted and printed, and no tree is judged while there
//   is one.
//
// The sample operator serves from this process; each app runs in a child
// process, bench_appchild, that builds the app as main() does over the same
// libraries and prints its figures on standard output.
#include "appfigures.h"

#include "benchapp.h"
#include "benchloop.h"
#include "benchverdict.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using BenchLoop::waitFor;

// Figures a child printed, by key.
using Figures = std::map<std::string, double>;

Figures runChild(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // BENCH_CHILD_WRAPPER runs the app's cached start under a tool (a heap profiler).
    const QStringList wrapper = qEnvironmentVariable("BENCH_CHILD_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!wrapper.isEmpty() && args.value(0) == QLatin1String("cached")) {
        p.setProgram(wrapper.first());
        p.setArguments(wrapper.mid(1) + QStringList{program} + args);
    } else {
        p.setProgram(program);
        p.setArguments(args);
    }
    // BENCH_CHILD_STDERR names a file that collects what the children print on standard error.
    if (qEnvironmentVariableIsSet("BENCH_CHILD_STDERR"))
        p.setStandardErrorFile(qEnvironmentVariable("BENCH_CHILD_STDERR"), QIODevice::Append);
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
    double max() const { return values.isEmpty() ? -1 : *std::max_element(values.begin(), values.end()); }
    QString text(int decimals = 0) const
    {
        if (values.isEmpty())
            return QStringLiteral("none");
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("median %1 (%2-%3)").arg(median(), 0, 'f', decimals).arg(*lo, 0, 'f', decimals).arg(*hi, 0, 'f', decimals);
    }
    // Differences: "+12.3 (10.1 to 14.0 in the rounds)".
    QString addedText() const
    {
        if (values.isEmpty())
            return QStringLiteral("none");
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        const auto signedMb = [](double v) { return QStringLiteral("%1%2").arg(v >= 0 ? "+" : "").arg(v, 0, 'f', 1); };
        return QStringLiteral("%1 (%2 to %3)").arg(signedMb(median()), signedMb(*lo), signedMb(*hi));
    }
};

const char *verdict(bool ok) { return BenchVerdict::text(BenchVerdict::of(ok)); }

} // namespace

int appFigures(int rounds)
{
    std::printf("\n== start and memory beside an empty Qt Quick window (each in a process of its own) ==\n");
    const BenchOperator op;
    if (!op.started()) {
        std::fprintf(stderr, "the sample operator did not start\n");
        return 1;
    }
    QTemporaryDir data;
    const QString child = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_appchild");
    const QString empty = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_emptywindow");
    const auto childArgs = [&](const char *mode) {
        return QStringList{QString::fromLatin1(mode), data.path(), op.panelBase(), op.speedTestUrl().toString()};
    };
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // the web engine refuses to run as root with it

    const Figures signedIn = runChild(child, childArgs("signin"), 300000);
    if (!signedIn.count("downloaded_mb")) {
        std::printf("the first run did not sign in and download: no figures\n");
        return 1;
    }
    Range emptyStart, emptyRss, emptyMain, emptyApp, emptyLibs, appLibs, appStart, appMain, appApp, appShown, appFilled, intro, cached, cachedPss, sections, visited;
    Range appGlow, emptyTreeRss, emptyTreePss, cachedTreeRss, cachedTreePss, visitedTreeRss, visitedTreePss, visitedHelpers;
    // Processes whose memory could not be read, in each round.
    Range emptyUnread, cachedUnread, visitedUnread;
    // The app's memory less the empty window's of the same round (the two run
    // one after the other): a round on a busier or emptier machine moves both.
    Range introAdded, cachedAdded, cachedPssAdded, sectionsAdded, visitedAdded;
    Range cachedTreeRssAdded, cachedTreePssAdded, visitedTreeRssAdded, visitedTreePssAdded;
    bool webAtStart = false;
    bool webAfterHome = false;
    bool webTestLoaded = true;
    Figures lastCached;
    for (int r = 0; r < rounds; ++r) {
        const Figures e = runChild(empty, {QStringLiteral("8000")}, 60000);
        emptyStart.add(e, "start_ms");
        emptyMain.add(e, "t_main_ms");
        emptyApp.add(e, "t_app_ms");
        emptyLibs.add(e, "libs_at_frame");
        if (const auto it = e.find("rss_kb"); it != e.end())
            emptyRss.values.append(it->second / 1024.0);
        if (const auto it = e.find("tree_rss_kb"); it != e.end())
            emptyTreeRss.values.append(it->second / 1024.0);
        if (const auto it = e.find("tree_pss_kb"); it != e.end())
            emptyTreePss.values.append(it->second / 1024.0);
        emptyUnread.add(e, "tree_unread");
        const Figures a = runChild(child, childArgs("cached"), 300000);
        appStart.add(a, "start_ms");
        appGlow.add(a, "glow_ms");
        cachedTreeRss.add(a, "cached_mb_tree_rss");
        cachedTreePss.add(a, "cached_mb_tree_pss");
        visitedTreeRss.add(a, "visited_mb_tree_rss");
        visitedTreePss.add(a, "visited_mb_tree_pss");
        visitedHelpers.add(a, "visited_child_processes");
        cachedUnread.add(a, "cached_mb_tree_unread");
        visitedUnread.add(a, "visited_mb_tree_unread");
        appMain.add(a, "t_main_ms");
        appApp.add(a, "t_app_ms");
        appLibs.add(a, "libs_at_frame");
        appShown.add(a, "t_shown_ms");
        appFilled.add(a, "t_loaded_ms");
        intro.add(a, "intro_mb");
        cached.add(a, "cached_mb");
        cachedPss.add(a, "cached_mb_pss");
        sections.add(a, "sections_mb");
        visited.add(a, "visited_mb");
        const auto added = [&](Range &out, const char *appKey, const char *emptyKey) {
            const auto x = a.find(appKey);
            const auto y = e.find(emptyKey);
            if (x != a.end() && y != e.end())
                out.values.append(x->second - y->second / 1024.0); // the empty window's figures are in kB
        };
        added(introAdded, "intro_mb", "rss_kb");
        added(cachedAdded, "cached_mb", "rss_kb");
        added(cachedPssAdded, "cached_mb_pss", "pss_kb");
        added(sectionsAdded, "sections_mb", "rss_kb");
        added(visitedAdded, "visited_mb", "rss_kb");
        added(cachedTreeRssAdded, "cached_mb_tree_rss", "tree_rss_kb");
        added(cachedTreePssAdded, "cached_mb_tree_pss", "tree_pss_kb");
        added(visitedTreeRssAdded, "visited_mb_tree_rss", "tree_rss_kb");
        added(visitedTreePssAdded, "visited_mb_tree_pss", "tree_pss_kb");
        webAtStart = webAtStart || a.count("start_webengine_mapped") == 0 || a.at("start_webengine_mapped") != 0;
        webAfterHome = webAfterHome || a.count("cached_webengine_mapped") == 0 || a.at("cached_webengine_mapped") != 0;
        webTestLoaded = webTestLoaded && a.count("speedtest_loaded") && a.at("speedtest_loaded") != 0;
        lastCached = a;
    }
    const double base = emptyRss.median();
    std::printf("empty Qt Quick window: first frame %s ms after the process started; resident %s MB\n",
                qPrintable(emptyStart.text()), qPrintable(emptyRss.text()));
    const double startRatio = appStart.median() / emptyStart.median();
    std::printf("app: first intro frame %s ms after the process started = %.2fx the empty window (goal <= 1.2x): %s\n",
                qPrintable(appStart.text()), startRatio, verdict(startRatio > 0 && startRatio <= 1.2));
    const double glowRatio = appGlow.median() / emptyStart.median();
    std::printf("app: first frame with the window's own copy of the intro's glow (before the intro is in) %s ms after "
                "the process started = %.2fx the empty window's first frame (goal <= 1.5x): %s\n",
                qPrintable(appGlow.text()), glowRatio, verdict(glowRatio > 0 && glowRatio <= 1.5));
    std::printf("  of which before main(): app %s ms, empty window %s ms\n", qPrintable(appMain.text()),
                qPrintable(emptyMain.text()));
    std::printf("  the application object made by: app %s ms, empty window %s ms\n", qPrintable(appApp.text()),
                qPrintable(emptyApp.text()));
    std::printf("  shared libraries mapped at the first frame: app %s, empty window %s (BENCH_LIBS=<file> lists them)\n",
                qPrintable(appLibs.text()), qPrintable(emptyLibs.text()));
    std::printf("  the app's window made (the GL driver loaded first, on a thread of its own) by %s ms; "
                "after its first frame, the services built and the window filled by %s ms\n",
                qPrintable(appShown.text()), qPrintable(appFilled.text()));
    std::printf("  the web engine's library in the process: at the first frame %s, once home settled %s; "
                "the connection test's page %s\n",
                webAtStart ? "yes" : "no", webAfterHome ? "yes" : "no", webTestLoaded ? "loaded" : "NOT loaded");
    // Memory: each round's app less the same round's empty window; the median of those.
    std::printf("memory, each round's app less that round's empty window (median of the differences):\n");
    std::printf("app intro alone: %s MB = empty window + %.1f MB\n", qPrintable(intro.text()), introAdded.median());
    std::printf("app signed in, 160k items downloaded: %.1f MB = empty window + %.1f MB\n",
                signedIn.at("downloaded_mb"), signedIn.at("downloaded_mb") - base);
    std::printf("app cached start, home settled: resident %s MB = empty window %s MB, proportional (PSS) %s MB = "
                "empty window %s MB (goal resident <= +100 MB): %s\n",
                qPrintable(cached.text()), qPrintable(cachedAdded.addedText()), qPrintable(cachedPss.text()),
                qPrintable(cachedPssAdded.addedText()),
                verdict(!cachedAdded.values.isEmpty() && cachedAdded.median() <= 100));
    std::printf("app after every section, before the connection test: %s MB = empty window + %.1f MB\n",
                qPrintable(sections.text()), sectionsAdded.median());
    std::printf("app after every section and the connection test: %s MB = empty window %s MB "
                "(goal <= +200 MB): %s\n",
                qPrintable(visited.text()), qPrintable(visitedAdded.addedText()),
                verdict(!visitedAdded.values.isEmpty() && visitedAdded.median() <= 200));
    // As the user gets it: the whole process tree, resident and proportional;
    // judged by the proportional, and only when every process was read.
    const auto unread = [](const Range &r) { return int(std::max(0.0, r.max())); };
    const int emptyUnreadCount = unread(emptyUnread);
    const auto treeLine = [&](const char *label, const Range &rss, const Range &pss, const Range &rssAdded,
                              const Range &pssAdded, const Range &unreadRange, double goalMb) {
        const int n = unread(unreadRange) + emptyUnreadCount;
        const BenchVerdict::Verdict v = BenchVerdict::treeMemory(pssAdded.values, goalMb, n);
        std::printf("  %s: %s / %s MB = empty window %s / %s MB (goal PSS <= +%.0f MB): %s; processes whose "
                    "memory could not be read: %d",
                    label, qPrintable(rss.text()), qPrintable(pss.text()), qPrintable(rssAdded.addedText()),
                    qPrintable(pssAdded.addedText()), goalMb, BenchVerdict::text(v), n);
    };
    std::printf("whole process tree (the app and its helper processes), resident (summed) / proportional (PSS), "
                "each round's less that round's empty window, the goals by PSS:\n");
    std::printf("  empty Qt Quick window: %s / %s MB; processes whose memory could not be read: %d\n",
                qPrintable(emptyTreeRss.text()), qPrintable(emptyTreePss.text()), emptyUnreadCount);
    treeLine("app cached start, home settled", cachedTreeRss, cachedTreePss, cachedTreeRssAdded, cachedTreePssAdded,
             cachedUnread, 100);
    std::printf("\n");
    treeLine("app after every section and the connection test", visitedTreeRss, visitedTreePss, visitedTreeRssAdded,
             visitedTreePssAdded, visitedUnread, 200);
    std::printf("; helper processes left: %s\n", qPrintable(visitedHelpers.text()));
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
