// Playback work that runs many times a second.
//
// - TimeReports/BareClock: 10,000 time reports written straight to a
//   PlaybackClock (with one observer), the floor any controller pays;
// - TimeReports/Controller_Platform and /Controller_VLC: the same 10,000
//   reports as the engines deliver them to a PlayerController (fake engines),
//   with the wall clock standing still: the controller's own work per report;
// - .../Controller_*_Saving: the same with the wall clock moving 0.5 s per
//   report, as in real playback, so that progress is saved every 5 s (every
//   eleventh report writes the library's maps to the preferences).
//
// Counters: microseconds per report, and the signals per report of the clock
// and of the controller itself (the clock should be the only object that
// notifies per report). A summary sets each controller case against the
// bare clock.
//
//   bench_playback [--benchmark_filter=...]
//
// The engines against bare GStreamer and libVLC (engine_bench.cpp), apart:
//   xvfb-run -a taskset -c 2,3 bench_playback --engines [runs] [first|cpu|memory]
// The player opened and closed many times, and the first play of a new
// profile (playcycles.cpp):
//   xvfb-run -a bench_playback --cycles [n]
//   xvfb-run -a bench_playback --first-play
#include "engine_bench.h"
#include "fakeengines.h"
#include "playcycles.h"
#include "library.h"
#include "mallocarenas.h"
#include "playbackclock.h"
#include "playbackservices.h"
#include "playercontroller.h"
#include "prefs.h"
#include "scheduler.h"
#include "volumestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int Reports = 10'000;

class SignalCounter : public QObject
{
    Q_OBJECT
public:
    qint64 hits = 0;
    // Counts every signal `obj` declares itself (not those of its base classes).
    void watch(QObject *obj)
    {
        const QMetaObject *mo = obj->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            if (mo->method(i).methodType() == QMetaMethod::Signal)
                connect(obj, mo->method(i), this, slot);
        }
    }
public slots:
    void hit() { ++hits; }
};

std::map<std::string, double> g_usPerReport;

void record(benchmark::State &state, const std::string &name, double secs, qint64 iterations)
{
    const double us = secs * 1e6 / double(iterations * Reports);
    state.counters["us_per_report"] = us;
    g_usPerReport[name] = us;
}

void BM_BareClock(benchmark::State &state)
{
    PlaybackClock clock;
    SignalCounter observer; // stands for the time label that watches the clock
    observer.watch(&clock);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        double t = 0;
        for (int i = 0; i < Reports; ++i) {
            t += 0.5;
            clock.setTime(t);
            clock.setDuration(7200);
        }
    }
    record(state, "BareClock", timer.nsecsElapsed() / 1e9, state.iterations());
    state.counters["clock_signals_per_report"] = double(observer.hits) / double(state.iterations() * Reports);
}

void BM_Controller(benchmark::State &state, bool vlc, bool saving)
{
    QTemporaryDir dir;
    Prefs prefs(dir.filePath("prefs.ini"));
    Library library(&prefs);
    library.attach("s1_demo");
    ManualClock clock;
    ManualScheduler scheduler(&clock);
    VolumeStore volume(&prefs, [] { return QStringLiteral("Mute"); });
    FakeEngines engines;
    PlaybackServices services(PlaybackServices::Deps{&prefs, &library, nullptr, &clock, &scheduler, &volume,
                                                     engines.factory(), "Lumora/0", [] { return QStringLiteral("en"); }});
    PlayItem item;
    item.url = QUrl("http://127.0.0.1:1/movie/u/p/1.mp4");
    item.key = "movies:1";
    PlayerController ctl(services, item, vlc ? PlayerEngine::Vlc : PlayerEngine::Apple);
    if (vlc)
        engines.vlc->sendState(VlcEngine::State::Playing);
    else
        engines.platform->sendReady();
    engines.platform->duration = 7200;
    SignalCounter clockSignals, controllerSignals;
    clockSignals.watch(ctl.clock());
    controllerSignals.watch(&ctl);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        double t = 0;
        for (int i = 0; i < Reports; ++i) {
            t += 0.5;
            if (saving)
                clock.setMs(clock.nowMs() + 500);
            if (vlc)
                engines.vlc->sendTime(qint64(t * 1000), 7'200'000);
            else
                engines.platform->sendTime(t);
        }
    }
    record(state, std::string(vlc ? "Controller_VLC" : "Controller_Platform") + (saving ? "_Saving" : ""),
           timer.nsecsElapsed() / 1e9, state.iterations());
    const double n = double(state.iterations() * Reports);
    state.counters["clock_signals_per_report"] = double(clockSignals.hits) / n;
    state.counters["controller_signals_per_report"] = double(controllerSignals.hits) / n;
}

} // namespace

BENCHMARK(BM_BareClock)->Name("TimeReports/BareClock")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Controller, platform, false, false)->Name("TimeReports/Controller_Platform")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Controller, vlc, true, false)->Name("TimeReports/Controller_VLC")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Controller, platform_saving, false, true)
    ->Name("TimeReports/Controller_Platform_Saving")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Controller, vlc_saving, true, true)->Name("TimeReports/Controller_VLC_Saving")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--cycles") {
        limitMallocArenas(); // as the app does
        QCoreApplication app(argc, argv);
        return runPlayCycles(QStringLiteral(LUMORA_MEDIA_DIR), argc > 2 ? qBound(6, QByteArray(argv[2]).toInt(), 500) : 50);
    }
    if (argc > 1 && QByteArray(argv[1]) == "--first-play") {
        QCoreApplication app(argc, argv);
        return runFirstPlay(QCoreApplication::applicationFilePath(), QStringLiteral(LUMORA_MEDIA_DIR));
    }
    if (argc > 3 && QByteArray(argv[1]) == "--first-play-child") {
        QCoreApplication app(argc, argv);
        return runFirstPlayChild(QString::fromLocal8Bit(argv[3]), qBound(0, QByteArray(argv[2]).toInt(), 2));
    }
    if (argc > 1 && QByteArray(argv[1]) == "--engines") {
        QCoreApplication app(argc, argv);
        const int runs = argc > 2 ? qBound(1, QByteArray(argv[2]).toInt(), 100) : 10;
        return runEngineBench(QStringLiteral(LUMORA_MEDIA_DIR), runs,
                              argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto bare = g_usPerReport.find("BareClock");
    if (bare != g_usPerReport.end()) {
        std::printf("\nPer time report (goal: at most 3x the bare clock, under 20 us):\n");
        for (const auto &[name, us] : g_usPerReport)
            std::printf("  %-30s %8.3f us  %6.2fx\n", name.c_str(), us, us / bare->second);
    }
    return 0;
}

#include "bench_playback.moc"
