// The whole app over many plays: sign in to the sample operator, open the
// 1080p movie's page, then play it in the full player and close the player,
// again and again, on the desktop player and on libVLC. A play lasts until
// the movie has run a second. After the 5th and after the last cycle (and a
// settling pause, for releases still under way) the process's resident
// memory, open files and threads are read.
#include "appplaycycles.h"

#include "benchapp.h"
#include "benchloop.h"
#include "memorysecretstore.h"
#include "procstat.h"
#include "playbackclock.h"
#include "playercontroller.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int failed(const char *what)
{
    std::fprintf(stderr, "player cycles: %s\n", what);
    return 1;
}

using BenchLoop::spin;
using BenchLoop::waitFor;

struct Level
{
    double rss = 0;
    int files = 0;
    int threads = 0;
    static Level now() { return {ProcStat::rssMb(), ProcStat::openFiles(), ProcStat::threadCount()}; }
};

QQuickItem *sectionView(QQuickWindow *w)
{
    QQuickItem *stack = findItem(w->contentItem(), QStringLiteral("screenStack"));
    QQuickItem *screen = stack ? stack->property("current").value<QQuickItem *>() : nullptr;
    return screen ? findItem(screen, QStringLiteral("sectionView")) : nullptr;
}

PlayerController *playerOf(QQuickItem *view)
{
    auto *layer = view->findChild<QQuickItem *>(QStringLiteral("playerLayer"));
    QObject *player = layer ? layer->property("item").value<QObject *>() : nullptr;
    QObject *vm = player ? player->property("vm").value<QObject *>() : nullptr;
    return vm ? vm->property("ctl").value<PlayerController *>() : nullptr;
}

} // namespace

int appPlayCycles(int cycles)
{
    constexpr qint64 MovieId = 1000003; // the sample operator's 1080p movie
    std::printf("\n== the full player opened and closed %d times in the app's window, 1080p movie ==\n", cycles);
    BenchOperator op(CatalogSize{}, QStringLiteral(LUMORA_MEDIA_DIR));
    if (!op.started())
        return failed("the sample operator did not start");
    QTemporaryDir dir;
    MemorySecretStore legacy;
    AppRoot root(benchRootOptions(op.panelBase(), dir, &legacy));
    AppState &app = root.app();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setOutputWarningsToStandardError(false);
    root.expose(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return failed("no window");
    window->resize(1280, 800);
    if (!waitFor([&] { return app.route() != Route::intro(); }, 20000))
        return failed("the intro did not end");
    auto signIn = app.login(QStringLiteral("demo"), QStringLiteral("demo"), true);
    if (!waitFor([&] { return app.route() == Route::home(); }, 10000))
        return failed("no sign-in");
    root.content().download(Section::Movies);
    if (!waitFor([&] { return root.content().isReady(Section::Movies); }, 120000))
        return failed("no movies");
    app.goSection(QStringLiteral("movies"));
    QQuickItem *view = nullptr;
    if (!waitFor([&] { return (view = sectionView(window)) != nullptr; }, 20000))
        return failed("no section screen");
    QObject *model = view->property("sectionModel").value<QObject *>();
    if (!model || !waitFor([&] { return model->property("ready").toBool(); }, 20000))
        return failed("the movies did not load");
    QMetaObject::invokeMethod(view, "open", Q_ARG(QVariant, QVariant(MovieId)));
    QQuickItem *play = nullptr;
    if (!waitFor(
            [&] {
                play = view->findChild<QQuickItem *>(QStringLiteral("detailPlay"));
                return play && play->isVisible();
            },
            20000))
        return failed("no play button on the movie's page");
    spin(1500);
    const Level start = Level::now();
    std::printf("%-12s %26s %16s %14s %6s\n", "engine", "RSS MB (5th -> last)", "open files", "threads", "fails");
    std::printf("%-12s %26.1f %16d %14d   (the movie's page open, before any play)\n", "", start.rss, start.files,
                start.threads);
    for (const auto &[raw, name] : {std::pair{1, "desktop"}, std::pair{2, "libVLC"}}) {
        app.setEngineRaw(raw);
        Level fifth;
        int fails = 0;
        for (int i = 1; i <= cycles; ++i) {
            QMetaObject::invokeMethod(play, "clicked");
            PlayerController *ctl = nullptr;
            const bool played = waitFor(
                [&] {
                    ctl = playerOf(view);
                    return ctl && ctl->state() == PlayerController::State::Playing && ctl->clock()->time() > 1;
                },
                30000);
            if (!played) {
                ++fails;
                std::fprintf(stderr, "cycle %d did not play (%s)\n", i, ctl ? "no picture" : "no player");
            }
            view->setProperty("playing", QVariant::fromValue<QObject *>(nullptr));
            waitFor([&] { return playerOf(view) == nullptr; }, 10000);
            if (i == 5) {
                spin(3000);
                fifth = Level::now();
            }
        }
        spin(3000);
        const Level last = Level::now();
        std::printf("%-12s %8.1f -> %6.1f (%+6.1f) %5d -> %3d (%+d) %4d -> %3d (%+d) %6d   (goal <= +30 MB, +2, +2): "
                    "%s\n",
                    name, fifth.rss, last.rss, last.rss - fifth.rss, fifth.files, last.files, last.files - fifth.files,
                    fifth.threads, last.threads, last.threads - fifth.threads, fails,
                    last.rss - fifth.rss <= 30 && last.files - fifth.files <= 2 && last.threads - fifth.threads <= 2
                        && fails == 0
                        ? "met"
                        : "NOT met");
        std::fflush(stdout);
    }
    Q_UNUSED(signIn);
    return 0;
}
