// A player asked for while the engines' one-time set-up still runs: it shows
// its loading state at once, makes no engine (that would wait for the set-up
// on the window's thread) and opens the item once the set-up is done.
#include "playbackfixture.h"

#include <QVideoSink>
#include <QtTest>

class TestEngineSetUp : public QObject
{
    Q_OBJECT

    struct Pending
    {
        explicit Pending(PlaybackFixture &f)
        {
            EngineFactory engines = f.engines.factory();
            engines.whenReady = [this](QObject *, std::function<void()> then) {
                ready = std::move(then);
                return false;
            };
            services = std::make_unique<PlaybackServices>(PlaybackServices::Deps{
                &f.prefs, &f.library, nullptr, &f.clock, &f.scheduler, &f.volume, engines, "Lumora/9.9",
                [] { return QStringLiteral("es"); }});
        }
        std::function<void()> ready;
        std::unique_ptr<PlaybackServices> services;
    };

private slots:
    void opensOnceTheSetUpIsDone_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("desktop player") << int(PlayerEngine::Apple);
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc);
        QTest::newRow("Automatic") << int(PlayerEngine::Auto);
    }
    void opensOnceTheSetUpIsDone()
    {
        QFETCH(int, engine);
        PlaybackFixture f;
        Pending setUp(f);
        QVideoSink sink;
        PlayerController c(*setUp.services, PlaybackFixture::movie(), PlayerEngine(engine));
        QCOMPARE(c.state(), PlayerController::State::Loading);
        QVERIFY(!f.engines.platform && !f.engines.vlc);
        // What the screen does meanwhile is safe and kept.
        c.setVideoSink(&sink);
        f.volume.setVolume(0.5);
        c.togglePlay();
        c.togglePlay();
        c.seek(3);
        c.selectSub(-1);
        // No load bound runs while nothing was opened.
        f.scheduler.advanceMs(f.services->loadBoundMs() * 3);
        QCOMPARE(c.state(), PlayerController::State::Loading);
        QVERIFY(!f.engines.platform && !f.engines.vlc);

        QVERIFY(setUp.ready);
        setUp.ready();
        QVERIFY(f.engines.platform && f.engines.vlc);
        QCOMPARE(f.engines.vlcMade, 1);
        QCOMPARE(f.platform().videoSink, &sink);
        QCOMPARE(f.vlc().videoSink, &sink);
        if (PlayerEngine(engine) == PlayerEngine::Vlc) {
            QCOMPARE(f.vlc().urls, QList<QUrl>{PlaybackFixture::movie().url});
            QVERIFY(f.platform().opens.isEmpty());
            QCOMPARE(f.vlc().volume, f.volume.vlcVolume());
            f.vlc().sendState(VlcEngine::State::Playing);
        } else {
            QCOMPARE(f.platform().opens.size(), 1);
            QCOMPARE(f.platform().opens[0].url, PlaybackFixture::movie().url);
            QCOMPARE(f.platform().volume, float(f.volume.effectiveVolume()));
            f.platform().sendReady();
        }
        QCOMPARE(c.state(), PlayerController::State::Playing);
        c.stop();
    }

    // A player closed before the set-up is done never makes its engines.
    void closedBeforeTheSetUpMakesNothing()
    {
        PlaybackFixture f;
        Pending setUp(f);
        PlayerController c(*setUp.services, PlaybackFixture::live(), PlayerEngine::Auto);
        c.stop();
        setUp.ready();
        QVERIFY(!f.engines.platform && !f.engines.vlc);
    }
};

QTEST_MAIN(TestEngineSetUp)
#include "tst_enginesetup.moc"
