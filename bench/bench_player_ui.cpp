// The player screen's cost over its video, in one run under Xvfb:
//  1. processor time of the process while the 1080p clip plays on GStreamer
//     into a bare VideoOutput, then under PlayerView with its controls shown,
//     then with them hidden (same engine, same sink); goal at most 1.15x;
//  2. what a clock tick re-evaluates: property changes of every object of
//     the screen over 100 ticks, outside the time row and the next-episode
//     card (goal 0) and inside them.
//   xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 2,3 build/bench/bench_player_ui [seconds] [--ticks]
#include "approot.h"
#include "benchcpu.h"
#include "benchloop.h"
#include "fakeengines.h"
#include "fonts.h"
#include "iptvserver.h"
#include "memorysecretstore.h"
#include "playerviewmodel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>
#include <cstdio>
#include <functional>

// Both runs build the screen the same way: Root makes an application root on a temporary folder,
// load() hands it and one PlayItem to a fresh QML engine, and vmOf() finds the view model through
// the window. The tick run swaps in fake engines, spies on notify signals and sends time reports
// by hand. The processor run then plays a real clip through three scenes in turn and divides the
// last two by the first. All scenes share one frame counter, which measure() resets, so they must
// be measured one at a time.
Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)

namespace {

using BenchCpu::cpuSeconds;
using BenchLoop::spin;

const char kBare[] = R"(
import QtQuick
import QtQuick.Window
import QtMultimedia
Window {
    width: 1280; height: 800; visible: true; color: "black"
    property var ctl: null
    VideoOutput { id: out; anchors.fill: parent }
    Component.onCompleted: { ctl = viewModels.makeInlineController(playItem, null); ctl.setVideoSink(out.videoSink) }
    Component.onDestruction: if (ctl) ctl.stop()
}
)";

// The alias puts the view on the window as "player", which is where vmOf() looks for it; renaming
// it makes vmOf() return null.
const char kPlayer[] = R"(
import QtQuick
import QtQuick.Window
import Lumora.PlayerUi
Window {
    width: 1280; height: 800; visible: true; color: "black"
    property alias player: view
    PlayerView { id: view; anchors.fill: parent; item: playItem; engine: 1 }
}
)";

// Member order matters: root is declared last and so destroyed first, while the secret store it
// was given by pointer and the folder holding its files still exist.
struct Root
{
    QTemporaryDir dir;
    MemorySecretStore legacy;
    std::unique_ptr<AppRoot> root;

    explicit Root(const std::function<void(AppRootOptions &)> &adjust = {})
    {
        AppRootOptions o;
        o.dataDir = dir.path();
        o.prefsPath = dir.filePath(QStringLiteral("prefs.ini"));
        o.vaultPath = dir.filePath(QStringLiteral("vault.dat"));
        o.machineId = [] { return QByteArray("bench"); };
        o.legacy = &legacy;
        o.preferredLanguages = {QStringLiteral("en-US")};
        // Runs after the defaults are set, so a caller can replace any of them; tickRun() puts its
        // fake engines in here.
        if (adjust)
            adjust(o);
        root = std::make_unique<AppRoot>(std::move(o));
    }
};

std::unique_ptr<QQmlApplicationEngine> load(AppRoot &root, const char *scene, const PlayItem &item)
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    root.expose(engine.get());
    // The scenes look up playItem while they load, so it must be in the context before loadData().
    engine->rootContext()->setContextProperty(QStringLiteral("playItem"), QVariant::fromValue(item));
    engine->loadData(scene);
    return engine;
}

// Frames the window of `engine` drew, counted from the render thread.
std::atomic<int> drawn{0};
// The direct connection runs the lambda on the thread that emits frameSwapped, hence the atomic
// counter; a queued one would add work to the GUI thread being measured. Without a window nothing
// is connected and the count stays 0.
void countFrames(QQmlApplicationEngine &engine)
{
    if (auto *w = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)))
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [] { ++drawn; }, Qt::DirectConnection);
}

// CPU seconds used over `seconds` after `settleMs`, while `during` runs every
// second; `fps` gets the frames drawn a second meanwhile.
double measure(int settleMs, int seconds, double *fps, const std::function<void()> &during = {})
{
    spin(settleMs);
    // Read after the settling time, so start-up cost stays out of the result. The work of `during`
    // is included.
    const double start = cpuSeconds();
    drawn = 0;
    for (int s = 0; s < seconds; ++s) {
        if (during)
            during();
        spin(1000);
    }
    *fps = double(drawn) / seconds;
    return cpuSeconds() - start;
}

// Null when the scene did not load or has no "player" property, as with kBare; callers must check.
PlayerViewModel *vmOf(QQmlApplicationEngine &engine)
{
    auto *window = engine.rootObjects().value(0);
    auto *view = window ? window->property("player").value<QObject *>() : nullptr;
    return view ? view->property("vm").value<PlayerViewModel *>() : nullptr;
}

void cpuRun(const QString &clip, int seconds)
{
    Root r;
    // The clip over loopback http, as every stream: the engines open http and https only.
    IptvServer server(QStringLiteral("s1"), QStringLiteral("Bench"));
    server.setMediaDir(QFileInfo(clip).absolutePath());
    if (!server.listen()) {
        std::printf("cannot listen on loopback\n");
        return;
    }
    PlayItem item;
    item.url = QUrl(server.baseUrl() + QStringLiteral("/bench/") + QFileInfo(clip).fileName());
    item.title = QStringLiteral("1080p clip");
    item.key = QStringLiteral("movies:1");

    double bare = 0, shown = 0, hidden = 0;
    double bareFps = 0, shownFps = 0, hiddenFps = 0;
    {
        // The block destroys this engine and its window before the next scene starts, so that two
        // players never share one measure.
        auto engine = load(*r.root, kBare, item);
        countFrames(*engine);
        bare = measure(1000, seconds, &bareFps);
    }
    spin(500);
    {
        auto engine = load(*r.root, kPlayer, item);
        PlayerViewModel *vm = vmOf(*engine);
        countFrames(*engine);
        // Repeated every second to keep the controls up for the whole measure; the check below
        // tests that only at the end, and a warning does not stop the run.
        shown = measure(1000, seconds, &shownFps, [vm] {
            if (vm)
                vm->pointerMoved();
        });
        if (vm && !vm->controlsShown())
            std::printf("warning: the controls were not shown\n");
    }
    spin(500);
    {
        auto engine = load(*r.root, kPlayer, item);
        PlayerViewModel *vm = vmOf(*engine);
        countFrames(*engine);
        // The longer settling time, with no pointer movement, lets the controls hide before the
        // measure starts.
        hidden = measure(4500, seconds, &hiddenFps);
        if (vm && vm->controlsShown())
            std::printf("warning: the controls did not hide\n");
    }
    // For example, 2.8 s over 14 s prints as 20 % of a core, and 3.08 s under PlayerView as
    // 1.100x. The goals are printed, not enforced.
    std::printf("CPU over %d s of the 1080p clip on GStreamer (process, user+system):\n", seconds);
    std::printf("  bare VideoOutput          %6.2f s  (%5.1f %% of a core)  %.1f frames drawn a second\n", bare,
                100 * bare / seconds, bareFps);
    std::printf("  PlayerView, controls shown %6.2f s  (%5.1f %%)  %.3fx  goal <= 1.15x  %.1f frames a second\n", shown,
                100 * shown / seconds, shown / bare, shownFps);
    std::printf("  PlayerView, controls hidden %5.2f s  (%5.1f %%)  %.3fx  goal <= 1.15x  %.1f frames a second\n", hidden,
                100 * hidden / seconds, hidden / bare, hiddenFps);
}

// Every notify signal of `o`, counted.
void spyOn(QObject *o, bool inside, std::vector<std::unique_ptr<QSignalSpy>> &out, std::vector<bool> &where,
           std::vector<QString> &names)
{
    const QMetaObject *mo = o->metaObject();
    // Starts at 0, so inherited properties count too. Two properties sharing one notify signal get
    // a spy each, and one emission then counts twice.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.hasNotifySignal())
            continue;
        // The three vectors run in parallel: index i must mean the same property in each.
        out.push_back(std::make_unique<QSignalSpy>(o, p.notifySignal()));
        where.push_back(inside);
        names.push_back(QString::fromLatin1(mo->className()) + QLatin1Char('.') + QLatin1String(p.name()));
    }
}

void collect(QQuickItem *item, bool inside, std::vector<std::unique_ptr<QSignalSpy>> &spies, std::vector<bool> &where,
             std::vector<QString> &names)
{
    // Once set, the flag holds for the whole subtree, so everything below either named item counts
    // as inside.
    inside = inside || item->objectName() == QLatin1String("timeRow")
             || item->objectName() == QLatin1String("nextCardLayer");
    spyOn(item, inside, spies, where, names);
    for (QQuickItem *child : item->childItems())
        collect(child, inside, spies, where, names);
}

void tickRun()
{
    // Declared before the root, whose options get a factory made from it, so it is destroyed after
    // the root.
    FakeEngines engines;
    Root r([&engines](AppRootOptions &o) { o.engines = engines.factory(); });
    PlayItem item;
    item.url = QUrl(QStringLiteral("http://127.0.0.1:1/series/a/b/1.mp4"));
    item.title = QStringLiteral("Episode");
    item.key = QStringLiteral("series:1");
    item.next = [] { return std::optional<PlayItem>(); };
    auto engine = load(*r.root, kPlayer, item);
    PlayerViewModel *vm = vmOf(*engine);
    if (!vm || !engines.platform) {
        std::printf("tick run: no player\n");
        return;
    }
    engines.platform->duration = 2700;
    engines.platform->sendReady();
    vm->pointerMoved();
    spin(1500); // the start-up fades and slides end
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());

    for (const bool nearEnd : {false, true}) {
        // The ticks cover 50 s of media time: 600 to 650 mid-episode, 2640 to 2690 near the end,
        // which stops short of 2700.
        const double from = nearEnd ? 2700 - 60 : 600;
        engines.platform->sendTime(from);
        // The jump to the start position is handled before the spies exist, so its changes are not
        // counted.
        spin(100);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        std::vector<bool> where;
        std::vector<QString> names;
        // Walks only the items that exist now; the view model and controller are not visual items,
        // so they are added separately, as outside.
        collect(window->contentItem(), false, spies, where, names);
        spyOn(vm, false, spies, where, names);
        spyOn(vm->ctl(), false, spies, where, names);
        for (int k = 1; k <= 100; ++k) {
            engines.platform->sendTime(from + k * 0.5);
            // Delivers what each report queued before the next one is sent.
            QCoreApplication::processEvents();
        }
        int outside = 0, inside = 0;
        QStringList outsideNames;
        for (size_t i = 0; i < spies.size(); ++i) {
            const int n = int(spies[i]->count());
            (where[i] ? inside : outside) += n;
            if (!where[i] && n)
                outsideNames << QStringLiteral("%1 x%2").arg(names[i]).arg(n);
        }
        std::printf("100 clock ticks %s: %d property changes outside the time row and the next card (goal 0), %d inside\n",
                    nearEnd ? "across the last 50 s (the card comes up)" : "mid-episode", outside, inside);
        if (!outsideNames.isEmpty())
            std::printf("  outside: %s\n", qPrintable(outsideNames.join(QStringLiteral(", "))));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerFonts();
    // Unbuffered, so lines already printed survive if the process dies midway.
    setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = app.arguments().mid(1);
    const bool ticksOnly = args.contains(QStringLiteral("--ticks"));
    int seconds = 14;
    // The last positive number wins; "--ticks" converts to 0 and is passed over.
    for (const QString &a : args)
        if (a.toInt() > 0)
            seconds = a.toInt();
    const QString clip = QStringLiteral(LUMORA_MEDIA_DIR "/hd.mp4");
    // Checked before both runs, so --ticks needs the clip as well.
    if (!QFile::exists(clip)) {
        std::printf("missing %s: build the media target\n", qPrintable(clip));
        return 1;
    }
    tickRun();
    if (!ticksOnly)
        cpuRun(clip, seconds);
    return 0;
}
