#include "approot.h"
#include "fonts.h"
#include "frontwindow.h"
#include "mallocarenas.h"
#include "playbackservices.h"
#include "runtimedir.h"
#include "singleinstance.h"
#include "speedtestmodel.h"
#include "storage.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_AccountsUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_HomePlugin)

int main(int argc, char *argv[])
{
    limitMallocArenas();
    // Without a session's runtime folder the program keeps its sockets in one of its own.
    provideRuntimeDir(QDir::tempPath());

    // One copy per data folder. The folder is claimed before anything of the GUI
    // starts: a second copy only brings the running one forward and ends without
    // reading or writing anything (no window system, no OpenGL, no shader cache).
    SingleInstance instance(Storage::dir());
    if (instance.claim() == SingleInstance::Claim::running) {
        QCoreApplication app(argc, argv);
        instance.wakeRunning();
        return 0;
    }

    // The connection test's web view needs the process set up before the application object.
    SpeedTestModel::prepareProcess();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lumora"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumora"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    instance.listen();

    AppRootOptions options = AppRootOptions::fromSystem();
    registerFonts();

    // The services live as long as the application; QML reaches them through the root.
    AppRoot root(std::move(options));
    // Closing the window during the intro tears the intro down; that must not sign anyone in.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&root] { root.app().setClosing(); });

    QQmlApplicationEngine engine;
    // The program writes no log: QML's warnings would name picture addresses.
    engine.setOutputWarningsToStandardError(false);
    engine.addImportPath(QStringLiteral("qrc:/"));
    root.expose(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    // While the intro plays: the first player then opens without the engines' set-up.
    EngineFactory::prepareSystem();
    QObject::connect(&instance, &SingleInstance::wakeRequested, &engine, [&engine] {
        for (QObject *o : engine.rootObjects())
            bringToFront(qobject_cast<QWindow *>(o));
    });
    return app.exec();
}
