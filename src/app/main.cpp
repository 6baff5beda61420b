/*
 * Starts the application: builds the long-lived services, loads the main QML window and runs the
 * event loop until exit.
 */
#include "appconfig.h"
#include "clock.h"
#include "remoteconfig.h"
#include "storage.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lumora"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumora"));
    // The style must be chosen before any QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Composition root: the services live as long as the application.
    const AppConfig appConfig = AppConfig::fromBuild();
    // Declared before remoteConfig, which holds its address, and so destroyed after it.
    QNetworkAccessManager configNam;
    RemoteConfig remoteConfig(&configNam, appConfig, Storage::dir(), Clock::system());

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Lumora/qml/Main.qml")));
    // No root object means that the QML failed to load; exit with an error instead of running
    // without a window.
    if (engine.rootObjects().isEmpty())
        return 1;
    remoteConfig.refresh();
    return app.exec();
}
