#include "appplugins.h"
#include "appstart.h"
#include "frontwindow.h"
#include "mallocarenas.h"
#include "quitsignals.h"
#include "runtimedir.h"
#include "sessionbus.h"
#include "singleinstance.h"
#include "storage.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    limitMallocArenas();
    // Without a session's runtime folder the program keeps its sockets in one of its own.
    provideRuntimeDir(QDir::tempPath());
    // Without a session bus, none is started for this run (it would outlive it).
    disableBusAutolaunch();

    // One copy per data folder. The folder is claimed before anything of the GUI
    // starts: a second copy only brings the running one forward and ends without
    // reading or writing anything (no window system, no OpenGL, no shader cache).
    SingleInstance instance(Storage::dir());
    if (instance.claim() == SingleInstance::Claim::running) {
        QCoreApplication app(argc, argv);
        if (instance.wakeRunning())
            return 0;
        fprintf(stderr, "Lumora: another copy of Lumora is running over the same data folder and did not answer; "
                        "this copy ends\n");
        return 1;
    }

    AppStart::prepareProcess();
    QGuiApplication app(argc, argv);
    // A logout, a shutdown or Ctrl+C ends the program as its window's close
    // button does: the window closes, what waits to be written is tried once
    // more, and what still cannot be written is said.
    QuitSignals quitSignals({SIGTERM, SIGINT, SIGHUP});
    AppStart start([] { return AppRootOptions::fromSystem(); });
    QObject::connect(&quitSignals, &QuitSignals::received, &app, [&start] {
        if (QQuickWindow *window = start.window())
            window->close();
        QCoreApplication::quit();
    });
    instance.listen();
    if (!start.start())
        return 1;
    QObject::connect(&instance, &SingleInstance::wakeRequested, &start, [&start] {
        if (start.window())
            bringToFront(start.window());
    });
    return app.exec();
}
