#include "appplugins.h"
#include "appstart.h"
#include "frontwindow.h"
#include "mallocarenas.h"
#include "runtimedir.h"
#include "sessionbus.h"
#include "singleinstance.h"
#include "storage.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>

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
        instance.wakeRunning();
        return 0;
    }

    AppStart::prepareProcess();
    QGuiApplication app(argc, argv);
    AppStart start([] { return AppRootOptions::fromSystem(); });
    instance.listen();
    if (!start.start())
        return 1;
    QObject::connect(&instance, &SingleInstance::wakeRequested, &start, [&start] {
        if (start.window())
            bringToFront(start.window());
    });
    return app.exec();
}
