// The floor of the play benchmarks: a player made of Qt Multimedia's own
// MediaPlayer and a Qt Quick VideoOutput filling a 1280x800 window, nothing
// else, sharing none of the app's playback code. It shows its window, then
// takes commands on standard input, one a line, and answers on standard
// output, one "key value..." a line:
//
//   open <address>   plays it from the start; once its first picture has been
//                    drawn in the window: "picture <ms>", the monotonic clock
//                    (CLOCK_MONOTONIC, the same in every process) at that frame
//   stop             stops and drops the item: "stopped"
//   count            "count <pictures received> <frames drawn> <position s>"
//   memory           "memory <resident MB>"
//   quit             ends
//
// It prints "ready" once its window has drawn its first frame. The address is
// never printed.
//   bench_minimalplayer
#include <QAudioOutput>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double rssMb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    double mb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            mb = double(std::atoll(line + 6)) / 1024;
            break;
        }
    std::fclose(f);
    return mb;
}

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Window\nimport QtMultimedia\n"
                    "Window { width: 1280; height: 800; visible: true; color: \"black\"\n"
                    "    property alias sink: out.videoSink\n"
                    "    VideoOutput { id: out; anchors.fill: parent } }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    auto *sink = window ? window->property("sink").value<QVideoSink *>() : nullptr;
    if (!sink)
        return 1;
    QMediaPlayer player;
    QAudioOutput audio;
    player.setAudioOutput(&audio);
    player.setVideoSink(sink);

    // A picture of the item counts once it reached the sink and a frame
    // synchronised after that was drawn (threaded render loop: the window
    // thread waits while the scene synchronises).
    std::atomic<int> pictures{0};
    std::atomic<int> drawn{0};
    std::atomic<bool> waiting{false};   // an open whose first picture is still to come
    std::atomic<bool> arrived{false};   // its first picture reached the sink
    std::atomic<bool> synced{false};    // a frame was synchronised since
    std::atomic<bool> windowUp{false};
    QObject::connect(
        sink, &QVideoSink::videoFrameChanged, sink,
        [&](const QVideoFrame &f) {
            if (!f.isValid())
                return;
            ++pictures;
            if (waiting)
                arrived = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            if (arrived)
                synced = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            ++drawn;
            if (!windowUp.exchange(true))
                QMetaObject::invokeMethod(&app, [] { say("ready"); });
            if (synced && waiting.exchange(false)) {
                const double at = monotonicMs();
                QMetaObject::invokeMethod(&app, [at] { say("picture " + QByteArray::number(at, 'f', 1)); });
            }
        },
        Qt::DirectConnection);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, n);
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (line.startsWith("open ")) {
                // The item playing goes first; the pictures it already posted
                // arrive before the queued open, and do not count.
                waiting = false;
                player.stop();
                sink->setVideoFrame(QVideoFrame());
                const QUrl url = QUrl::fromEncoded(line.mid(5));
                QMetaObject::invokeMethod(
                    &app,
                    [&, url] {
                        arrived = false;
                        synced = false;
                        waiting = true;
                        player.setSource(url);
                        player.play();
                    },
                    Qt::QueuedConnection);
            } else if (line == "stop") {
                waiting = false;
                player.stop();
                player.setSource(QUrl());
                sink->setVideoFrame(QVideoFrame());
                say("stopped");
            } else if (line == "count") {
                say("count " + QByteArray::number(pictures.load()) + ' ' + QByteArray::number(drawn.load()) + ' '
                    + QByteArray::number(double(player.position()) / 1000, 'f', 2));
            } else if (line == "memory") {
                say("memory " + QByteArray::number(rssMb(), 'f', 1));
            } else if (line == "quit") {
                app.quit();
            }
        }
    });
    return app.exec();
}
