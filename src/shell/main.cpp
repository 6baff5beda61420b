#include "approot.h"
#include "fonts.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_AccountsUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_HomePlugin)

int main(int argc, char *argv[])
{
    // The connection test's web view needs its engine set up before the application object.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lumora"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumora"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerFonts();

    // The services live as long as the application; QML reaches them through the root.
    AppRoot root(AppRootOptions::fromSystem());
    // Closing the window during the intro tears the intro down; that must not sign anyone in.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&root] { root.app().setClosing(); });

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    root.expose(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
