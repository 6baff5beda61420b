#include "appfixture.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

// The playback services the root builds once and hands to QML.
class TestAppRoot : public QObject
{
    Q_OBJECT

private slots:
    void playbackServices()
    {
        AppFixture f;
        QVERIFY(f.started);
        PlaybackServices &p = f.root.playback();
        QCOMPARE(p.prefs(), &f.prefs);
        QCOMPARE(p.library(), &f.library);
        QCOMPARE(p.panel(), &f.panel);
        QCOMPARE(p.volume(), &f.root.volume());
        QVERIFY(p.scheduler());
        QCOMPARE(p.userAgent(), f.appConfig.userAgent());
        // The language comes from the texts, which sit above playback.
        QVERIFY(p.english());
        f.root.volume().setMuted(true);
        QCOMPARE(f.root.volume().label(), QStringLiteral("Mute"));
        f.root.lang().toggle();
        QVERIFY(!p.english());
        QCOMPARE(f.root.volume().label(), QStringLiteral("Silencio"));

        QQmlEngine engine;
        f.root.expose(&engine);
        QCOMPARE(engine.rootContext()->contextProperty("playback").value<QObject *>(), &p);
        QCOMPARE(engine.rootContext()->contextProperty("volume").value<QObject *>(), &f.root.volume());
    }
};

QTEST_GUILESS_MAIN(TestAppRoot)
#include "tst_approot.moc"
