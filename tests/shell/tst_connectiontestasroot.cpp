#include "appfixture.h"
#include "appplugins.h"
#include "fonts.h"
#include "l10n.h"
#include "speedtestmodel.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>
#include <unistd.h>

// The connection test opened by root with the web engine's sandbox on (the
// variable that turns it off is cleared before the engine starts): the web
// engine would end the whole process, so the app makes no web view and its
// error panel says why, in both languages.
class TestConnectionTestAsRoot : public QObject
{
    Q_OBJECT

    static QQuickItem *find(QQuickItem *from, const QString &name)
    {
        for (QQuickItem *c : from->childItems()) {
            if (c->objectName() == name)
                return c;
            if (QQuickItem *f = find(c, name))
                return f;
        }
        return nullptr;
    }

private slots:
    void errorPanelInsteadOfAnExit()
    {
        if (geteuid() != 0)
            QSKIP("the case is root's: a user's web engine runs with its sandbox");
        QVERIFY(qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"));
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        AppFixture f;
        QVERIFY(f.started);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        f.root.expose(&engine);
        engine.load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        f.app.setSpeedTest(true);
        QQuickItem *reason = nullptr;
        QTRY_VERIFY((reason = find(window->contentItem(), "speedTestErrorReason")) && reason->isVisible());
        QCOMPARE(reason->property("text").toString(), L10n::text("sp.errRoot", true));
        QVERIFY(reason->property("text").toString().contains("root"));
        QVERIFY(!find(window->contentItem(), "speedTestWeb"));
        QTest::qWait(500); // the overlay's fade, for the picture
        QVERIFY(window->grabWindow().save(QStringLiteral(SHOT_DIR "/connectiontest-root-en.png")));

        f.root.lang().toggle();
        QTRY_COMPARE(reason->property("text").toString(), L10n::text("sp.errRoot", false));
        QVERIFY(reason->property("text").toString().contains("administrador"));

        // Closing and opening again stays as safe.
        f.app.setSpeedTest(false);
        f.app.setSpeedTest(true);
        QTRY_VERIFY((reason = find(window->contentItem(), "speedTestErrorReason")) && reason->isVisible());
        QVERIFY(!find(window->contentItem(), "speedTestWeb"));
    }
};

int main(int argc, char **argv)
{
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    SpeedTestModel::prepareProcess();
    QGuiApplication app(argc, argv);
    TestConnectionTestAsRoot test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_connectiontestasroot.moc"
