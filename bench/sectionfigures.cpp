// The section screen of the running application against the sample operator
// (40,000 channels, 100,000 movies), the operator serving from a thread of its
// own as a remote server would: one line per figure.
//
// - Live: the route change to the first frame drawn with channel rows, with
//   the index built when the catalog loaded (what the app does) and with the
//   route taken the moment a download lands (its index still building);
//   scrolling the channel list over 2,000 rows with their logos;
// - idle: Movies and Live TV for 30 s each, the pointer outside the window,
//   nothing playing: share of one core, frames drawn (in bursts), and every
//   animation or repeating timer still running at the end. Live TV twice:
//   with the operator's promotions, whose carousel in the preview turns every
//   5 s, and without them, where only the clock is left;
// - resizing 1280 -> 700 -> 1280 across the 760-point switch between the wide
//   and the narrow layout. The app's window stops at 960 wide, so the bench
//   lowers its minimum as the screen tests do.
//
// categoryFigures: Movies with many categories (2,400 movies spread over
// them): the window thread's processor time and longest stall while the
// section opens, the route change to the first frame with category rows, and
// scrolling the category column. It runs first with 5,000 categories, the
// baseline of the same run: on a loaded machine the stalls are mostly waits
// for a processor, while the processor time is what the screen costs.
#include "sectionfigures.h"

#include "benchapp.h"
#include "benchcpu.h"
#include "benchframes.h"
#include "benchloop.h"
#include "memorysecretstore.h"
#include "viewmodels.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(Lumora_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_AccountsUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_HomePlugin)
Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)

namespace {

const char *verdict(bool ok) { return ok ? "met" : "NOT met"; }

using BenchLoop::waitFor;

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen the stack shows now (the newest; the one before may still be fading out).
QQuickItem *currentScreen(QQuickWindow *w)
{
    QQuickItem *stack = findItem(w->contentItem(), QStringLiteral("screenStack"));
    return stack ? stack->property("current").value<QQuickItem *>() : nullptr;
}

QQuickItem *inCurrent(QQuickWindow *w, const char *name)
{
    QQuickItem *s = currentScreen(w);
    return s ? findItem(s, QString::fromLatin1(name)) : nullptr;
}

// From a route change to the first frame drawn with channel rows: the frame
// is marked while it synchronizes (the GUI thread waits then, whichever
// thread renders) and timed when it is swapped.
class RowsProbe
{
public:
    explicit RowsProbe(QQuickWindow *w) : m_window(w)
    {
        m_clock.start();
        m_sync = QObject::connect(
            w, &QQuickWindow::afterSynchronizing, w,
            [this] {
                QQuickItem *list = m_list.load();
                if (list && !m_marked && list->isVisible() && list->property("count").toInt() > 0) {
                    m_syncedAt = m_clock.nsecsElapsed();
                    m_marked = true;
                }
            },
            Qt::DirectConnection);
        m_swap = QObject::connect(
            w, &QQuickWindow::frameSwapped, w,
            [this] {
                if (m_marked && m_shownAt == 0)
                    m_shownAt = m_clock.nsecsElapsed();
            },
            Qt::DirectConnection);
    }
    ~RowsProbe()
    {
        QObject::disconnect(m_sync);
        QObject::disconnect(m_swap);
    }
    // Takes the route; may run inside a signal handler.
    void go(AppState &app)
    {
        m_start = m_clock.nsecsElapsed();
        app.goSection(QStringLiteral("live"));
        m_builtAt = m_clock.nsecsElapsed();
        m_list = inCurrent(m_window, "channelList");
        if (!m_list)
            std::fprintf(stderr, "no channel list after the route change\n");
    }
    bool started() const { return m_start != 0; }
    // Milliseconds from the route change to that frame; negative when none came.
    double wait(int ms)
    {
        waitFor([this] { return m_shownAt != 0; }, ms);
        return m_shownAt ? (m_shownAt - m_start) / 1e6 : -1;
    }
    // Where the time went: the screen built, the frame with rows synchronized.
    QString parts() const
    {
        return QStringLiteral("screen built %1 ms, frame with rows synchronized at %2 ms")
            .arg((m_builtAt - m_start) / 1e6, 0, 'f', 1)
            .arg((m_syncedAt - m_start) / 1e6, 0, 'f', 1);
    }

private:
    QQuickWindow *m_window;
    QElapsedTimer m_clock;
    std::atomic<QQuickItem *> m_list{nullptr};
    std::atomic<bool> m_marked{false};
    std::atomic<qint64> m_shownAt{0};
    std::atomic<qint64> m_syncedAt{0};
    qint64 m_start = 0;
    qint64 m_builtAt = 0;
    QMetaObject::Connection m_sync, m_swap;
};

bool inherits(const QMetaObject *m, const char *className)
{
    for (; m; m = m->superClass())
        if (qstrcmp(m->className(), className) == 0)
            return true;
    return false;
}

// The animations and repeating timers running under `root`, by type, with
// the QML type that holds them.
QStringList runningUnder(QObject *root)
{
    QStringList out;
    for (QObject *o : root->findChildren<QObject *>()) {
        const bool animation = inherits(o->metaObject(), "QQuickAbstractAnimation");
        const bool timer = inherits(o->metaObject(), "QQmlTimer");
        if (!(animation || timer) || !o->property("running").toBool())
            continue;
        if (timer && !o->property("repeat").toBool())
            continue;
        QString holder;
        for (QObject *p = o->parent(); p && holder.isEmpty(); p = p->parent())
            if (inherits(p->metaObject(), "QQuickItem"))
                holder = QString::fromLatin1(p->metaObject()->className()).section(QLatin1Char('_'), 0, 0);
        QString what = QString::fromLatin1(o->metaObject()->className()).section(QLatin1Char('_'), 0, 0);
        if (timer)
            what += QStringLiteral(" every %1 ms").arg(o->property("interval").toInt());
        out << what + QStringLiteral(" in ") + holder;
    }
    return out;
}

// Frames of one stretch as bursts: where each began (seconds from the start) and its frames.
QString bursts(const QList<qint64> &swaps, qint64 startNs)
{
    QStringList parts;
    int i = 0;
    while (i < swaps.size()) {
        int j = i + 1;
        while (j < swaps.size() && swaps[j] - swaps[j - 1] < 200'000'000)
            ++j;
        parts << QStringLiteral("%1 s: %2").arg((swaps[i] - startNs) / 1e9, 0, 'f', 1).arg(j - i);
        i = j;
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

void idleFigure(AppState &app, QQuickWindow *window, const QString &section, const char *label,
                const QElapsedTimer &clock, FrameLog &frames)
{
    app.goSection(section);
    waitFor([&] {
        QQuickItem *v = inCurrent(window, "sectionView");
        QObject *m = v ? v->property("sectionModel").value<QObject *>() : nullptr;
        return m && m->property("ready").toBool();
    }, 10000);
    pause(2000); // the route's fade, the first pictures
    frames.clear();
    const double cpu0 = BenchCpu::cpuSeconds();
    const qint64 start = clock.nsecsElapsed();
    pause(30000);
    const double wall = (clock.nsecsElapsed() - start) / 1e9;
    const double share = 100 * (BenchCpu::cpuSeconds() - cpu0) / wall;
    const QList<qint64> swaps = frames.swaps();
    std::printf("idle %s for 30 s: %.2f %% of one core (goal < 2 %%): %s; %lld frames drawn, by burst (start: "
                "frames): %s\n",
                label, share, verdict(share < 2), qlonglong(swaps.size()),
                qPrintable(bursts(swaps, start)));
    const QStringList running = runningUnder(currentScreen(window));
    std::printf("  still running: %s\n", running.isEmpty() ? "nothing" : qPrintable(running.join(QStringLiteral("; "))));
    std::fflush(stdout);
}

void resizeFigure(AppState &app, QQuickWindow *window, const QString &section, const QElapsedTimer &clock,
                  FrameLog &frames)
{
    app.goSection(section);
    pause(1500);
    window->setMinimumSize(QSize(600, 500));
    bool sawNarrow = false;
    int width = 1280;
    int direction = -20;
    QList<std::pair<qint64, int>> steps; // when each width was asked for
    frames.clear();
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    QObject::connect(&step, &QTimer::timeout, [&] {
        width += direction;
        if (width <= 700)
            direction = 20;
        steps.append({clock.nsecsElapsed(), width});
        window->resize(width, 800);
        if (QQuickItem *v = inCurrent(window, "sectionView"); v && !v->property("wide").toBool())
            sawNarrow = true;
        if (width >= 1280)
            step.stop();
    });
    step.start(16);
    waitFor([&] { return !step.isActive(); }, 30000);
    pause(300);
    const FrameGaps g = frames.gaps();
    // The width last asked for before each slow frame ended.
    QStringList slow;
    const QList<qint64> swaps = frames.swaps();
    for (int i = 1; i < swaps.size(); ++i) {
        if (swaps[i] - swaps[i - 1] <= 50'000'000)
            continue;
        int w = 1280;
        for (const auto &[at, asked] : steps)
            if (at < swaps[i])
                w = asked;
        slow << QStringLiteral("%1 (%2 ms)").arg(w).arg((swaps[i] - swaps[i - 1]) / 1e6, 0, 'f', 0);
    }
    std::printf("resizing %s 1280 -> 700 -> 1280 by 20 points a step (narrow layout %s): %d frames, worst frame "
                "%.1f ms, %d over 50 ms (goal every frame <= 50 ms): %s\n",
                qPrintable(section), sawNarrow ? "seen" : "NOT seen", g.frames, g.worstMs, g.over(50),
                verdict(g.frames > 1 && g.worstMs <= 50));
    if (!slow.isEmpty())
        std::printf("  slow frames at widths: %s\n", qPrintable(slow.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

} // namespace

int sectionFigures()
{
    std::printf("\n== the section screen in the app's window, 1280x800 ==\n");
    BenchOperator op;
    if (!op.started()) {
        std::fprintf(stderr, "the sample operator did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    MemorySecretStore legacy;
    AppRoot root(benchRootOptions(op.panelBase(), dir, &legacy));
    AppState &app = root.app();
    ContentStore &content = root.content();

    QQmlApplicationEngine engine;
    QQuickWindow *window = loadAppWindow(engine, root);
    if (!window)
        return 1;
    QElapsedTimer clock;
    clock.start();
    FrameLog frames;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { frames.add(clock.nsecsElapsed()); },
                     Qt::DirectConnection);

    // Past the intro, signed in, Live TV and Movies downloaded from home.
    if (!waitFor([&] { return app.route() != Route::intro(); }, 20000))
        return 1;
    auto signIn = app.login(QStringLiteral("demo"), QStringLiteral("demo"), true);
    if (!waitFor([&] { return app.route() == Route::home(); }, 10000))
        return 1;
    content.download(Section::Live);
    content.download(Section::Movies);
    if (!waitFor([&] { return content.isReady(Section::Live) && content.isReady(Section::Movies); }, 180000))
        return 1;
    SectionIndexCache &indexes = root.viewModels().sectionIndexes();
    const auto liveIndexDone = [&] { return indexes.index(Section::Live, *content.catalog(Section::Live)).isFinished(); };
    waitFor(liveIndexDone, 10000);
    pause(1000);
    std::printf("%lld channels, %lld movies\n", qlonglong(content.catalog(Section::Live)->live.size()),
                qlonglong(content.catalog(Section::Movies)->movies.size()));

    // Rows after the route change, the index built when the catalog landed:
    // the first visit (pays for the screen's first pictures and glyphs) and a later one.
    for (const char *visit : {"first visit", "later visit"}) {
        RowsProbe probe(window);
        probe.go(app);
        const double ms = probe.wait(5000);
        std::printf("route change to the first frame with channel rows (%s, index built as the catalog loaded): "
                    "%.1f ms (goal <= 100 ms): %s (%s)\n",
                    visit, ms, verdict(ms >= 0 && ms <= 100), qPrintable(probe.parts()));
        app.goHome();
        pause(1500);
    }
    // ... and the moment a new download lands, its index only just started.
    {
        RowsProbe probe(window);
        bool building = false;
        auto landed = QObject::connect(&content, &ContentStore::downloadFinished, window,
                                       [&](Section s, bool ok) {
                                           if (s != Section::Live || !ok || probe.started())
                                               return;
                                           building = !liveIndexDone();
                                           probe.go(app);
                                       });
        content.download(Section::Live);
        waitFor([&] { return probe.started(); }, 60000);
        QObject::disconnect(landed);
        const double ms = probe.wait(5000);
        std::printf("route change to the first frame with channel rows (cold: taken as the download landed, index "
                    "%s): %.1f ms (goal <= 100 ms): %s (%s)\n",
                    building ? "still building" : "already built", ms, verdict(ms >= 0 && ms <= 100),
                    qPrintable(probe.parts()));
    }
    pause(1500);

    // Scrolling the channel list, 100 points a frame, down to row 2,000.
    QQuickItem *list = inCurrent(window, "channelList");
    if (!list) {
        std::fprintf(stderr, "no channel list on screen\n");
        return 1;
    }
    frames.clear();
    const double rowHeight = 54; // 50 and the spacing
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    QObject::connect(&step, &QTimer::timeout, [&] {
        const double y = list->property("contentY").toDouble() + 100;
        list->setProperty("contentY", y);
        if (y >= 2000 * rowHeight)
            step.stop();
    });
    step.start(16);
    waitFor([&] { return !step.isActive(); }, 120000);
    const FrameGaps g = frames.gaps();
    std::printf("scrolling the channel list over 2,000 rows with logos: %d frames in %.1f s = %.1f fps; worst frame "
                "%.1f ms, 99th percentile %.1f ms, %d over 32 ms (goal 60 fps, none over 32 ms): %s\n",
                g.frames, g.seconds, g.fps, g.worstMs, g.p99Ms, g.over(32), verdict(g.fps >= 59 && g.over(32) == 0));
    std::fflush(stdout);
    list->setProperty("contentY", 0);
    pause(1500);

    resizeFigure(app, window, QStringLiteral("live"), clock, frames);
    resizeFigure(app, window, QStringLiteral("movies"), clock, frames);
    window->resize(1280, 800);

    // Idle, the pointer away from the window.
    QCursor::setPos(window->screen(), QPoint(window->screen()->size().width() - 2, window->screen()->size().height() - 2));
    app.goHome();
    pause(1000);
    idleFigure(app, window, QStringLiteral("movies"), "Movies", clock, frames);
    idleFigure(app, window, QStringLiteral("live"), "Live TV (with the promotions' carousel)", clock, frames);
    // The same without promotions: the carousel's 5 s rotation is the live
    // preview's own; what is left must be the clock alone.
    op.dropPromotions();
    root.remote().refreshNow();
    app.goHome();
    pause(1500);
    idleFigure(app, window, QStringLiteral("live"), "Live TV (no promotions)", clock, frames);
    Q_UNUSED(signIn);
    return 0;
}

namespace {

// The window thread's stalls: a 4 ms timer's longest gap between two ticks.
class StallProbe
{
public:
    StallProbe()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_last = m_clock.nsecsElapsed();
        m_worst = 0;
        m_timer.start(4);
    }
    double stopMs()
    {
        m_timer.stop();
        return std::max(m_worst, m_clock.nsecsElapsed() - m_last) / 1e6;
    }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

int categoryFigures(int categories, double *openingCpuMs, double *scrollFps)
{
    std::printf("\n== Movies with %d categories in the app's window, 1280x800 ==\n", categories);
    CatalogSize size;
    size.categories = categories;
    BenchOperator op(size);
    if (!op.started()) {
        std::fprintf(stderr, "the sample operator did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    MemorySecretStore legacy;
    AppRoot root(benchRootOptions(op.panelBase(), dir, &legacy));
    AppState &app = root.app();
    ContentStore &content = root.content();

    // The frame log outlives the window: its render thread reports frames
    // until the window is gone.
    QElapsedTimer clock;
    FrameLog frames;
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadAppWindow(engine, root);
    if (!window)
        return 1;
    clock.start();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { frames.add(clock.nsecsElapsed()); },
                     Qt::DirectConnection);

    if (!waitFor([&] { return app.route() != Route::intro(); }, 20000))
        return 1;
    auto signIn = app.login(QStringLiteral("demo"), QStringLiteral("demo"), true);
    if (!waitFor([&] { return app.route() == Route::home(); }, 10000))
        return 1;
    content.download(Section::Movies);
    if (!waitFor([&] { return content.isReady(Section::Movies); }, 180000))
        return 1;
    std::printf("%lld categories, %lld movies\n", qlonglong(content.catalog(Section::Movies)->categories.size()),
                qlonglong(content.catalog(Section::Movies)->movies.size()));
    pause(1000);

    const auto rowsShown = [&] {
        QQuickItem *list = inCurrent(window, "catsList");
        return list && list->isVisible() && list->property("count").toInt() > categories;
    };
    StallProbe stalls;
    for (const char *visit : {"first visit", "later visit"}) {
        stalls.start();
        pause(20);
        const qint64 start = clock.nsecsElapsed();
        const double cpuStart = BenchCpu::threadCpuSeconds();
        app.goSection(QStringLiteral("movies"));
        const double routeMs = (clock.nsecsElapsed() - start) / 1e6;
        waitFor(rowsShown, 900000);
        frames.clear();
        waitFor([&] { return !frames.swaps().isEmpty(); }, 10000);
        const QList<qint64> swaps = frames.swaps();
        const double firstFrameMs = swaps.isEmpty() ? -1 : (swaps.first() - start) / 1e6;
        pause(1500); // the opening's later work: the selected row scrolled into view
        const double cpuMs = (BenchCpu::threadCpuSeconds() - cpuStart) * 1000;
        const double worst = stalls.stopMs();
        std::printf("opening Movies (%s): window thread's processor time %.1f ms, longest stall %.1f ms "
                    "(goal <= 100 ms): %s; route change %.1f ms, first frame with category rows at %.1f ms\n",
                    visit, cpuMs, worst, verdict(worst <= 100), routeMs, firstFrameMs);
        std::fflush(stdout);
        *openingCpuMs = cpuMs; // the later visit's
        // To look at what the window showed: LUMORA_BENCH_SHOTS=<folder>.
        if (const QString shots = qEnvironmentVariable("LUMORA_BENCH_SHOTS"); !shots.isEmpty())
            window->grabWindow().save(QDir(shots).filePath(QStringLiteral("categories-%1.png").arg(categories)));
        app.goHome();
        pause(1500);
    }

    // Scrolling the category column, 100 points a frame, over 5,000 rows.
    app.goSection(QStringLiteral("movies"));
    waitFor(rowsShown, 900000);
    pause(1500);
    QQuickItem *list = inCurrent(window, "catsList");
    if (!list)
        return 1;
    const int rows = std::min(categories, 5000);
    const double rowHeight = 40;
    frames.clear();
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    QObject::connect(&step, &QTimer::timeout, [&] {
        const double y = list->property("contentY").toDouble() + 100;
        list->setProperty("contentY", y);
        if (y >= rows * rowHeight)
            step.stop();
    });
    step.start(16);
    waitFor([&] { return !step.isActive(); }, 600000);
    const FrameGaps g = frames.gaps();
    std::printf("scrolling the category column over %d rows: %d frames in %.1f s = %.1f fps; worst frame %.1f ms, "
                "99th percentile %.1f ms, %d over 32 ms (goal 60 fps, none over 32 ms): %s\n",
                rows, g.frames, g.seconds, g.fps, g.worstMs, g.p99Ms, g.over(32),
                verdict(g.fps >= 59 && g.over(32) == 0));
    std::fflush(stdout);
    *scrollFps = g.fps;
    Q_UNUSED(signIn);
    return 0;
}

} // namespace

int categoryFiguresBesideBaseline(int categories)
{
    constexpr int Baseline = 5000;
    // The baseline: the same screen and movies with 5,000 categories, enough
    // to scroll the same 5,000 rows. What grows with the count shows as the
    // difference.
    double baseMs = 0;
    double ms = 0;
    double baseFps = 0;
    double fps = 0;
    if (int rc = categoryFigures(Baseline, &baseMs, &baseFps))
        return rc;
    if (int rc = categoryFigures(categories, &ms, &fps))
        return rc;
    std::printf("opening Movies (later visit), window thread's processor time: %.1f ms with %d categories beside "
                "%.1f ms with %d (goal <= 100 ms, not growing with the count): %s\n",
                ms, categories, baseMs, Baseline, verdict(ms <= 100 && ms <= baseMs * 1.2));
    std::printf("scrolling the category column over 5,000 rows: %.1f fps with %d categories beside %.1f fps with %d "
                "(goal: as smooth, at least 0.9x): %s\n",
                fps, categories, baseFps, Baseline, verdict(fps >= 0.9 * baseFps));
    return 0;
}
