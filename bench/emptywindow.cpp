// The baseline of the start and memory figures in bench_screens: an empty
// Qt Quick window, nothing else linked. Prints, on standard output, the
// milliseconds from the process's start (the kernel's record, so the loading
// of its libraries counts) to its first frame, then its resident memory a
// few seconds later (resident, and proportional: with its
// share of the libraries it maps with other processes), and ends.
//   bench_emptywindow [settle ms]
#include "procstat.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const double preMainMs = ProcStat::msSinceProcessStart();
    QGuiApplication app(argc, argv);
    const double appMs = ProcStat::msSinceProcessStart();
    const int settleMs = argc > 1 ? qBound(0, atoi(argv[1]), 60000) : 3000;
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1280; height: 800; visible: true; color: \"black\" }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    std::atomic<bool> shown{false};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (shown.exchange(true))
                return;
            const double frameMs = ProcStat::msSinceProcessStart();
            std::printf("start_ms %.1f\nt_main_ms %.1f\nt_app_ms %.1f\nlibs_at_frame %d\n", frameMs, preMainMs,
                        appMs, ProcStat::mappedLibraries("empty window"));
            std::fflush(stdout);
            QTimer::singleShot(settleMs, &app, [] {
                const ProcStat::TreeMemory tree = ProcStat::treeMemory();
                std::printf("rss_kb %lld\npss_kb %lld\ntree_rss_kb %lld\ntree_pss_kb %lld\ntree_unread %d\n",
                            ProcStat::rssKb(), ProcStat::pssKb(), tree.rssKb, tree.pssKb, tree.unread);
                std::fflush(stdout);
                // For a heap profiler: end at once, so what is held shows as never freed.
                if (qEnvironmentVariableIsSet("BENCH_END_AT"))
                    std::_Exit(0);
                QCoreApplication::quit();
            });
        },
        Qt::DirectConnection);
    return app.exec();
}
