// The catalog browser on the largest account (100,000 movies as the sample
// operator generates them), one run, figures printed side by side:
//
// - pass: search, filter and sort of the Movies section per keystroke of a
//   six-letter query, for every sort mode, on one worker thread: the
//   prepared pass against a plain one (every name folded anew, QCollator
//   compare per comparison) doing the same work; and the main thread's swap
//   of a finished result into the model and the grid;
// - index: building the prepared index of the section, time and memory;
// - screen (needs a display, e.g. xvfb-run): the first frame of the grid
//   after the section opens with its index ready; scrolling the grid over
//   5,000 posters served from loopback at 1280x800 (frame times from
//   frameSwapped), the memory it adds and the disk cache's size;
// - live: the pass per keystroke over 40,000 channels and the route change
//   to the channel list's first rows; series: a 40 x 50 series' answer
//   applied to its page and the next-episode chain;
// - section screen (needs a display): the app's own window, see
//   sectionfigures.cpp; then Movies with 200,000 categories (or as many as
//   given after --categories, which runs that case alone);
// - --player-cycles N [--census]: the full player opened and closed N times in
//   the app's window on each engine (appplaycycles.cpp); with --census, the
//   live QObjects by class that the plays left behind;
// - --play-figures [seconds]: the movie's page still, beside an empty window,
//   and the 1080p movie playing in the full player on each engine, beside
//   gst-launch-1.0 with ximagesink (playfigures.cpp);
// - --first-picture [tries]: from a user's action (Play on a movie's page, a
//   channel picked in the list, next and previous channel) to the first
//   picture drawn, on each engine, beside a minimal player (firstpicture.cpp).
//
//   xvfb-run -s "-screen 0 1920x1080x24" bench_browser [--no-screen | --section-only | --categories N |
//                                                       --player-cycles N [--census] | --play-figures [seconds] |
//                                                       --first-picture [tries]]
#include "benchframes.h"
#include "benchloop.h"
#include "benchmemory.h"
#include "fonts.h"
#include "mallocarenas.h"
#include "appplaycycles.h"
#include "firstpicture.h"
#include "playfigures.h"
#include "sectionfigures.h"
#include "episodechain.h"
#include "livelistmodel.h"
#include "seriesdetailmodel.h"
#include "iptvserver.h"
#include "library.h"
#include "postergridmodel.h"
#include "prefs.h"
#include "referencepass.h"
#include "remoteimages.h"
#include "sectionmodel.h"
#include "speedtestmodel.h"
#include "xtreamclient.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_BrowserPlugin)

namespace {

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

SectionCatalog largeMovies(const QString &imageBase)
{
    IptvCatalog cat(CatalogSize::large(), 1, imageBase);
    SectionCatalog c;
    c.categories = *XtreamClient::readCategories(cat.vodCategories());
    c.movies = *XtreamClient::readVod(cat.vodStreams());
    return c;
}

void benchPasses(const SectionCatalog &c)
{
    std::printf("\n== search, filter and sort: %lld movies, one thread ==\n", qlonglong(c.movies.size()));
    QElapsedTimer t;
    t.start();
    const SectionIndexPtr index = SectionIndex::build(Section::Movies, c, QLocale());
    const double buildMs = ms(t);
    std::printf("%-10s %-8s %12s %12s %9s\n", "sort", "query", "prepared ms", "plain ms", "speed-up");
    const QString query = QStringLiteral("golden");
    double worst = 0;
    for (SortMode sort : {SortMode::Original, SortMode::Az, SortMode::Za, SortMode::Recent, SortMode::Rating}) {
        for (int n = 0; n <= query.size(); ++n) {
            SectionPassInput in;
            in.section = Section::Movies;
            in.sort = sort;
            in.catalog = c;
            const QString typed = query.left(n);
            QElapsedTimer a;
            a.start();
            in.foldedQuery = fold(typed); // the model folds the query before the pass
            const auto fast = runSectionPass(in, *index);
            const double fastMs = ms(a);
            worst = std::max(worst, fastMs);
            // The plain pass is slow: measure it on the empty and the full query only.
            if (n == 0 || n == query.size()) {
                QElapsedTimer b;
                b.start();
                const auto plain = ReferencePass::run(in);
                const double plainMs = ms(b);
                std::printf("%-10s %-8s %12.2f %12.1f %8.0fx%s\n", qPrintable(sortModeName(sort)),
                            qPrintable(typed.isEmpty() ? QStringLiteral("(none)") : typed), fastMs, plainMs,
                            plainMs / std::max(fastMs, 0.001), fast == plain ? "" : "  DIFFERENT RESULT");
            } else {
                std::printf("%-10s %-8s %12.2f %12s\n", qPrintable(sortModeName(sort)), qPrintable(typed), fastMs, "-");
            }
        }
    }
    std::printf("slowest prepared pass %.2f ms (goal <= 16 ms): %s\n", worst, worst <= 16 ? "met" : "NOT met");
    Q_UNUSED(buildMs);
}

void benchIndex(const SectionCatalog &c)
{
    std::printf("\n== prepared index of %lld movies ==\n", qlonglong(c.movies.size()));
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        auto idx = SectionIndex::build(Section::Movies, c, QLocale());
        best = std::min(best, ms(t));
    }
    const auto f = BenchMemory::measure([&] { return &c; },
                                        [](const SectionCatalog *cat) {
                                            return SectionIndex::build(Section::Movies, *cat, QLocale());
                                        });
    const auto idx = SectionIndex::build(Section::Movies, c, QLocale());
    std::printf("build %.0f ms (best of 3; goal <= 400 ms): %s\n", best, best <= 400 ? "met" : "NOT met");
    std::printf("held %.1f MB (own count %.1f MB; goal <= 30 MB): %s; peak while building +%.1f MB\n",
                f.held / 1048576.0, idx->memoryBytes() / 1048576.0, f.held <= 30 * 1048576 ? "met" : "NOT met",
                f.peakAdded / 1048576.0);
}

void benchSwap(const SectionCatalog &c, Prefs &prefs, Library &lib)
{
    std::printf("\n== swap of a finished result on the main thread ==\n");
    SectionIndexCache cache;
    cache.index(Section::Movies, c).waitForFinished();
    SectionModel model(Section::Movies, {nullptr, &lib, &prefs, nullptr, &cache});
    PosterGridModel grid(&model, &lib);
    QObject::connect(&model, &SectionModel::resultsChanged, &model,
                     [&model] { model.setProperty("published", model.generation()); });
    model.setCatalog(c);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    double worst = 0;
    for (SortMode sort : {SortMode::Az, SortMode::Rating, SortMode::Recent, SortMode::Original, SortMode::Za}) {
        model.setSort(sort);
        QThreadPool::globalInstance()->waitForDone();
        QThread::msleep(5);
        QElapsedTimer t;
        t.start();
        // Only the result's delivery (swap, grid reset), not the preferences' own write.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        worst = std::max(worst, ms(t));
    }
    std::printf("slowest swap %.3f ms (goal <= 2 ms): %s\n", worst, worst <= 2 ? "met" : "NOT met");
    // A whole keystroke as the screen sees it: from the set to the swapped result.
    double slowest = 0;
    for (const char *q : {"g", "go", "gol", "gold", "golde", "golden"}) {
        QElapsedTimer t;
        t.start();
        model.setQuery(QString::fromLatin1(q));
        const quint64 gen = model.generation();
        while (model.property("published").toULongLong() != gen) {
            QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
            QThread::usleep(100);
            if (model.count() >= 0 && t.elapsed() > 2000)
                break;
        }
        slowest = std::max(slowest, ms(t));
    }
    std::printf("slowest keystroke, set to swapped result: %.2f ms\n", slowest);
}

qint64 dirBytes(const QString &dir)
{
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

int benchScreen(const SectionCatalog &c, Prefs &prefs, Library &lib, const QString &cacheDir)
{
    std::printf("\n== the grid on screen, 1280x800 ==\n");
    SectionIndexCache cache;
    cache.index(Section::Movies, c).waitForFinished();
    SectionModel model(Section::Movies, {nullptr, &lib, &prefs, nullptr, &cache});
    model.setSort(SortMode::Original);
    PosterGridModel grid(&model, &lib);
    ImageNetworkFactory images(cacheDir);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setOutputWarningsToStandardError(false);
    engine.setNetworkAccessManagerFactory(&images);
    engine.rootContext()->setContextProperty("posterModel", &grid);
    engine.load(QUrl(QStringLiteral("qrc:/bench/qml/GridBench.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QEventLoop wait;
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    wait.exec();

    // The section opens: the catalog goes in, the pass runs, the grid fills.
    // Twice: the first time pays for the renderer's first pictures and glyphs,
    // which in the app earlier screens have already paid for.
    for (const char *label : {"cold", "warm"}) {
        QElapsedTimer open;
        bool shown = false;
        double firstMs = 0, resultMs = 0;
        auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (!shown && grid.rowCount() > 0) {
                shown = true;
                firstMs = ms(open);
            }
        });
        auto resultConn = QObject::connect(&model, &SectionModel::resultsChanged, &model, [&] {
            if (model.count() > 0 && resultMs == 0)
                resultMs = ms(open);
        });
        const int busy = QThreadPool::globalInstance()->activeThreadCount();
        open.start();
        model.setCatalog(c);
        const double setMs = ms(open);
        std::printf("  (pool threads busy %d of %d; the set took %.1f ms)\n", busy,
                    QThreadPool::globalInstance()->maxThreadCount(), setMs);
        BenchLoop::waitFor([&] { return shown; }, 5000);
        QObject::disconnect(conn);
        QObject::disconnect(resultConn);
        std::printf("first frame with posters (%s) %.1f ms after the section opened, result swapped in at %.1f ms "
                    "(goal <= 100 ms): %s\n",
                    label, firstMs, resultMs, shown && firstMs <= 100 ? "met" : "NOT met");
        if (QByteArray(label) == "cold") {
            model.setCatalog(SectionCatalog());
            QTimer::singleShot(1000, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }

    // Scroll: 100 points per frame down to the row of poster 5,000.
    auto *view = window->findChild<QQuickItem *>(QStringLiteral("posterGrid"));
    FrameLog frames;
    QElapsedTimer clock;
    clock.start();
    auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { frames.add(clock.nsecsElapsed()); });
    malloc_trim(0);
    const qint64 rssBefore = BenchMemory::statusKb("VmRSS:");
    const int columns = qRound(view->width() / view->property("cellWidth").toDouble());
    const double targetY = (5000 / std::max(1, columns)) * view->property("cellHeight").toDouble();
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    QObject::connect(&step, &QTimer::timeout, [&] {
        const double y = view->property("contentY").toDouble() + 100;
        view->setProperty("contentY", y);
        if (y >= targetY)
            step.stop();
    });
    step.start(16);
    BenchLoop::waitFor([&] { return !step.isActive(); }, 600000);
    // Let the last pictures arrive.
    QTimer::singleShot(1500, &wait, &QEventLoop::quit);
    wait.exec();
    QObject::disconnect(conn);
    const qint64 rssAfter = BenchMemory::statusKb("VmRSS:");

    const FrameGaps g = frames.gaps();
    std::printf("scrolled %d cells (%d columns): %d frames in %.1f s = %.1f fps; worst frame %.1f ms, "
                "99th percentile %.1f ms, %d over 32 ms (goal 60 fps, none over 32 ms): %s\n",
                grid.rowCount(), columns, g.frames, g.seconds, g.fps, g.worstMs, g.p99Ms, g.over(32),
                g.fps >= 59 && g.over(32) == 0 ? "met" : "NOT met");
    const double grownMb = (rssAfter - rssBefore) / 1024.0;
    std::printf("memory after scrolling: +%.1f MB resident (goal <= 150 MB): %s\n", grownMb,
                grownMb <= 150 ? "met" : "NOT met");
    const qint64 cacheBytes = dirBytes(cacheDir);
    std::printf("disk cache %.1f MB of its %.0f MB cap per manager: %s\n", cacheBytes / 1048576.0,
                images.cacheBytes() / 1048576.0, cacheBytes <= images.cacheBytes() ? "within" : "OVER");
    return 0;
}

// Live TV on the largest account: the pass per keystroke, and the route
// change to the first rows of the channel list (model side: the catalog set,
// the pass, the list's reset; the frame itself is the screen's).
void benchLive(Prefs &prefs, Library &lib, const QString &imageBase)
{
    IptvCatalog cat(CatalogSize::large(), 1, imageBase);
    SectionCatalog c;
    c.categories = *XtreamClient::readCategories(cat.liveCategories());
    c.live = *XtreamClient::readLive(cat.liveStreams());
    std::printf("\n== Live TV: %lld channels ==\n", qlonglong(c.live.size()));
    const SectionIndexPtr index = SectionIndex::build(Section::Live, c, QLocale());
    double worst = 0;
    const QString query = QStringLiteral("noticias");
    for (SortMode sort : {SortMode::Original, SortMode::Az, SortMode::Za}) {
        for (int n = 0; n <= query.size(); ++n) {
            SectionPassInput in;
            in.section = Section::Live;
            in.sort = sort;
            in.catalog = c;
            QElapsedTimer t;
            t.start();
            in.foldedQuery = fold(query.left(n));
            const auto rows = runSectionPass(in, *index);
            worst = std::max(worst, ms(t));
        }
    }
    std::printf("slowest live pass per keystroke (worker thread) %.2f ms (goal <= 16 ms): %s\n", worst,
                worst <= 16 ? "met" : "NOT met");

    // Cold: the index is built as the screen opens; warm: it was built when
    // the catalog loaded, as the app does.
    for (const char *label : {"cold index", "warm index"}) {
        static SectionIndexCache cache;
        SectionModel model(Section::Live, {nullptr, &lib, &prefs, nullptr, &cache});
        LiveListModel list({&model, nullptr, nullptr, &lib, nullptr});
        QElapsedTimer t;
        t.start();
        model.setCatalog(c);
        BenchLoop::waitFor([&] { return list.count() > 0; }, 5000);
        const double rowsMs = ms(t);
        std::printf("route change to listed rows (%s): %.1f ms (goal <= 100 ms with the frame): %s\n", label,
                    rowsMs, rowsMs <= 100 ? "met" : "NOT met");
        QElapsedTimer b;
        b.start();
        const auto item = list.item(model.liveAt(0)); // the zapping list is copied into each item
        std::printf("  a channel's play item with %d channels for zapping: %.2f ms\n", model.count(), ms(b));
        Q_UNUSED(item);
    }
}

// A series of 40 seasons × 50 episodes: applying the answer to the page's
// model, and the next-episode chain.
void benchSeries()
{
    std::printf("\n== series detail: 40 seasons x 50 episodes ==\n");
    SeriesDetail d;
    qint64 id = 1;
    for (qint64 s = 1; s <= 40; ++s) {
        d.seasons << s;
        QList<Episode> list;
        for (qint64 e = 1; e <= 50; ++e)
            list << Episode{id++, s, e, QStringLiteral("Episode title %1").arg(e), "mkv", "00:45:00", "A plot."};
        d.episodes.insert(s, list);
    }
    double worstApply = 0;
    for (int i = 0; i < 5; ++i) {
        SeriesDetailModel m(SeriesItem{1, QStringLiteral("Bench")}, {});
        QElapsedTimer t;
        t.start();
        m.applyInfo(d);
        worstApply = std::max(worstApply, ms(t));
    }
    std::printf("answer applied, first season listed: %.2f ms worst of 5 (goal <= 50 ms with the page): %s\n",
                worstApply, worstApply <= 50 ? "met" : "NOT met");

    XtreamClient client;
    client.server.id = QStringLiteral("s1");
    client.server.url = QStringLiteral("http://127.0.0.1");
    client.server.port = QStringLiteral("8080");
    client.creds.username = QStringLiteral("u");
    client.creds.password = QStringLiteral("p");
    auto flat = std::make_shared<const QList<Episode>>(flattenSeries(d));
    std::optional<PlayItem> item = episodeChainItem(client, QStringLiteral("Bench"), flat, 0, 0, QStringLiteral("Episode"));
    QList<double> times;
    double total = 0;
    while (item && item->next) {
        QElapsedTimer t;
        t.start();
        item = item->next();
        times << ms(t);
        total += times.last();
    }
    std::sort(times.begin(), times.end());
    const double worst = times.isEmpty() ? 0 : times.last();
    const double p99 = times.isEmpty() ? 0 : times[int(times.size() * 0.99)];
    std::printf("next over the whole series: %lld calls, mean %.3f ms, 99th percentile %.3f ms, worst %.3f ms "
                "(goal <= 1 ms): %s\n",
                qlonglong(times.size()), times.isEmpty() ? 0.0 : total / times.size(), p99, worst,
                p99 <= 1 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--player-cycles" || mode == "--play-figures" || mode == "--first-picture")
        limitMallocArenas(); // as the app does, before any thread
    const bool screen = mode != "--no-screen";
    // The app's screens include the connection test's web view.
    SpeedTestModel::prepareProcess();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerFonts();
    if (mode == "--section-only")
        return sectionFigures();
    if (mode == "--player-cycles")
        return appPlayCycles(argc > 2 ? std::max(6, std::atoi(argv[2])) : 50,
                             argc > 3 && QByteArray(argv[3]) == "--census");
    if (mode == "--play-figures")
        return playFigures(argc > 2 ? std::clamp(std::atoi(argv[2]), 2, 20) : 10);
    if (mode == "--first-picture")
        return firstPictureFigures(argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 50) : 10);
    if (mode == "--categories")
        return categoryFiguresBesideBaseline(argc > 2 ? std::max(1, std::atoi(argv[2])) : 200000);
    QTemporaryDir dir;

    // The pictures come from a sample server on a thread of its own, as a
    // remote server would serve them, never from the GUI thread.
    QThread serverThread;
    serverThread.start();
    QObject home;
    home.moveToThread(&serverThread);
    IptvServer *server = nullptr;
    QMetaObject::invokeMethod(
        &home,
        [&] {
            server = new IptvServer(QStringLiteral("s1"), QStringLiteral("Bench"));
            server->listen();
        },
        Qt::BlockingQueuedConnection);

    const SectionCatalog c = largeMovies(server->baseUrl());
    Prefs prefs(dir.filePath("prefs.ini"));
    Library lib(&prefs);
    lib.attach(QStringLiteral("s1_bench"));

    benchIndex(c);
    benchPasses(c);
    benchSwap(c, prefs, lib);
    benchLive(prefs, lib, server->baseUrl());
    benchSeries();
    int rc = 0;
    if (screen)
        rc = benchScreen(c, prefs, lib, dir.filePath("images"));
    if (screen && rc == 0)
        rc = sectionFigures();
    if (screen && rc == 0)
        rc = categoryFiguresBesideBaseline(200000);

    QMetaObject::invokeMethod(&home, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return rc;
}
