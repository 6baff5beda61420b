// The engines' library: it is not in the process until it is opened, it is
// opened only from a fixed place, and a program whose library is missing or
// is not one plays nothing but goes on: every player fails as with an item
// that cannot be played.
#include "enginemodule.h"
#include "playbackfixture.h"
#include "realfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestEngineModule : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing has opened the library yet.
    void openedOnlyWhenAskedFor()
    {
        for (const char *lib : {"libgstreamer-1.0.so", "libvlc.so", "libvlccore.so", "libQt6Multimedia.so"})
            QVERIFY2(!TestSupport::mapped(lib), lib);
        EngineModule *module = EngineModule::instance();
        QVERIFY2(module, qPrintable(EngineModule::loadError()));
        QVERIFY(EngineModule::loadError().isEmpty());
        QCOMPARE(EngineModule::instance(), module);
        QVERIFY(TestSupport::mapped("liblumora_engines.so"));
        module->prepare();
        QVERIFY(TestSupport::mapped("libgstreamer-1.0.so") && TestSupport::mapped("libvlc.so"));
        // Its engines are the program's own interfaces.
        const auto platform = module->platform();
        const auto vlc = module->vlc({QStringLiteral("--aout=adummy")});
        QVERIFY(qobject_cast<PlatformEngine *>(platform.get()));
        QVERIFY(qobject_cast<VlcEngine *>(vlc.get()));
        QVERIFY(!module->vlcBaseArgs().isEmpty());
    }

    void onlyFromAFixedPlace()
    {
        const QStringList places = EngineModule::candidates();
        QVERIFY(!places.isEmpty());
        for (const QString &p : places) {
            QVERIFY2(QFileInfo(p).isAbsolute(), qPrintable(p));
            QVERIFY2(p.endsWith(QLatin1String("/" LUMORA_ENGINE_MODULE_FILE)), qPrintable(p));
        }
        QCOMPARE(places.first(), QCoreApplication::applicationDirPath() + QStringLiteral("/" LUMORA_ENGINE_MODULE_FILE));
    }

    void notOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a relative name") << "relative";
        QTest::newRow("not a library") << "garbage";
        QTest::newRow("another library") << "other";
    }
    void notOpened()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString wasCurrent = QDir::currentPath();
        auto restore = qScopeGuard([&] { QDir::setCurrent(wasCurrent); });
        QString file = dir.filePath(QStringLiteral(LUMORA_ENGINE_MODULE_FILE));
        if (kind == QLatin1String("relative")) {
            // A library of that name in the working folder is not taken.
            QVERIFY(QFile::copy(EngineModule::candidates().constLast(), file));
            QVERIFY(QDir::setCurrent(dir.path()));
            file = QStringLiteral(LUMORA_ENGINE_MODULE_FILE);
        } else if (kind == QLatin1String("garbage")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(QByteArray(4096, 'x')) == 4096);
        } else if (kind == QLatin1String("other")) {
            // A real shared library without the engines' entry.
            const QString libz = QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1");
            if (!QFile::exists(libz))
                QSKIP("no libz here");
            file = libz;
        }
        QString error;
        QCOMPARE(EngineModule::open({file}, &error), nullptr);
        QVERIFY(!error.isEmpty());
    }

    // No library: each engine choice ends on the player's failure, and the
    // program goes on.
    void noLibraryFailsEveryPlayer_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("live");
        QTest::newRow("desktop player, movie") << int(PlayerEngine::Apple) << false;
        QTest::newRow("libVLC, movie") << int(PlayerEngine::Vlc) << false;
        QTest::newRow("Automatic, live") << int(PlayerEngine::Auto) << true;
    }
    void noLibraryFailsEveryPlayer()
    {
        QFETCH(int, engine);
        QFETCH(bool, live);
        PlaybackFixture f;
        PlaybackServices services(PlaybackServices::Deps{
            &f.prefs, &f.library, nullptr, &f.clock, &f.scheduler, &f.volume,
            EngineFactory::fromModule([] { return nullptr; }), "Lumora/9.9", [] { return QStringLiteral("es"); }});
        PlayerController c(services, live ? PlaybackFixture::live(true) : PlaybackFixture::movie(), PlayerEngine(engine));
        // Its retries come on the manual clock; each failure on the event loop.
        for (int i = 0; i < 200 && c.state() != PlayerController::State::Failed; ++i) {
            QCoreApplication::processEvents();
            f.scheduler.advanceMs(1000);
        }
        QCOMPARE(c.state(), PlayerController::State::Failed);
        c.stop();
    }

    // Runs before anything started the set-up: the first player asked for
    // starts it, off the window's thread, and waits for it.
    void aPlayerStartsTheSetUp()
    {
        bool ready = false;
        QVERIFY(!EngineFactory::system().whenReady(this, [&] { ready = true; }));
        QTRY_VERIFY_WITH_TIMEOUT(ready, 60000);
        QVERIFY(EngineFactory::system().whenReady(this, [] {}));
    }

    // The program's own way: the set-up opens the library on a worker, a
    // player asked for meanwhile waits for it, then plays on either engine.
    void playsThroughTheSetUp_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("desktop player") << int(PlayerEngine::Apple);
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc);
    }
    void playsThroughTheSetUp()
    {
        QFETCH(int, engine);
        RealFixture fx;
        QVERIFY(fx.listening);
        EngineFactory::prepareSystem();
        PlaybackServices services(PlaybackServices::Deps{
            &fx.prefs, &fx.library, nullptr, Clock::system(), &fx.scheduler, &fx.volume, EngineFactory::system(),
            RealFixture::Agent, [] { return QStringLiteral("es"); }});
        PlayItem item;
        item.url = fx.url(QStringLiteral("/movie/%1/%2/1000001.mp4"));
        item.title = QStringLiteral("Movie");
        item.key = QStringLiteral("movies:1000001");
        PlayerController c(services, item, PlayerEngine(engine));
        QTRY_COMPARE_WITH_TIMEOUT(c.state(), PlayerController::State::Playing, 30000);
        c.stop();
    }
};

QTEST_MAIN(TestEngineModule)
#include "tst_enginemodule.moc"
