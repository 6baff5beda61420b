// The section tiles, the carousel and the clock in a real window over a
// catalog store with a fresh movie catalog and a three-day-old live one
// (tiles.png in the test's build folder).
#include "clock.h"
#include "contentstore.h"
#include "fonts.h"
#include "lang.h"
#include "prefs.h"
#include "sectioncatalog.h"
#include "session.h"
#include "storage.h"
#include "testsupport.h"
#include "xtreamsession.h"

#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)

class TestTilesView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QNetworkAccessManager m_nam;
    ManualClock m_clock{1'800'000'000'000};
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<XtreamSession> m_xtream;
    std::unique_ptr<ContentStore> m_content;
    std::unique_ptr<Lang> m_lang;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const char *name) const { return m_window->findChild<QQuickItem *>(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY(registerFonts());
        m_prefs = std::make_unique<Prefs>(m_dir.filePath("prefs.ini"));
        m_prefs->setString(QStringLiteral("lum.autoupd"), QStringLiteral("manual"));
        m_xtream = std::make_unique<XtreamSession>(&m_nam, "Lumora/test", &m_clock);
        m_content = std::make_unique<ContentStore>(m_xtream.get(), m_prefs.get(), m_dir.path(), &m_clock);
        m_lang = std::make_unique<Lang>(*m_prefs, QStringList{"en-US"}, &m_clock);

        Session session;
        session.account.username = "viewer";
        session.account.serverId = "s1";
        session.server.id = "s1";
        session.server.url = "http://127.0.0.1";
        session.server.port = "9";
        SectionCatalog movies;
        movies.movies.resize(12345);
        movies.updated = m_clock.now().addSecs(-3600);
        SectionCatalog live;
        live.live.resize(40);
        live.updated = m_clock.now().addSecs(-3 * 86400);
        QVERIFY(Storage::writeAtomic(m_content->cachePath(session.accountKey(), Section::Movies), movies.toFile()));
        QVERIFY(Storage::writeAtomic(m_content->cachePath(session.accountKey(), Section::Live), live.toFile()));
        TestSupport::run(m_content->attach(session));
        QTRY_VERIFY(m_content->catalog(Section::Movies) && m_content->catalog(Section::Live));

        m_engine = new QQmlApplicationEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->rootContext()->setContextProperty("content", m_content.get());
        m_engine->rootContext()->setContextProperty("lang", m_lang.get());
        m_engine->load(QUrl::fromLocalFile(QStringLiteral(GALLERY_QML)));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void tilesShowTheStore()
    {
        auto state = [&](const char *tile) { return item(tile)->findChild<QObject *>("tileState"); };
        QCOMPARE(state("wideMovies")->property("ready").toBool(), true);
        QCOMPARE(state("wideMovies")->property("countText").toString(), QLocale::system().toString(12345));
        QCOMPARE(state("wideSeries")->property("has").toBool(), false);
        QCOMPARE(state("compactLive")->property("ageGold").toBool(), true);
        auto *age = item("compactLive")->findChild<QQuickItem *>("stripAge");
        QVERIFY(age && age->isVisible());
        QCOMPARE(age->property("text").toString(), QString("\u00b7 3 days ago"));
        // The hint only on a tile without a catalog.
        QVERIFY(item("wideSeries")->findChild<QQuickItem *>("tileHint")->isVisible());
        QCOMPARE(item("clock")->findChild<QQuickItem *>("clockTime")->property("text").toString(), m_lang->clockTime());
    }

    // The strip under a compact tile is one even band: no darker stripe
    // along its top where two translucent shapes would overlap.
    void compactStripIsEven()
    {
        auto *strip = item("compactLive")->findChild<QQuickItem *>("tileStrip");
        QVERIFY(strip);
        const QRectF r = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
        const QImage shot = m_window->grabWindow();
        // At the left edge inside the border, clear of the label in the middle.
        const int x = int(r.left()) + 5;
        const QColor top = shot.pixelColor(x, int(r.top()) + 6);
        const QColor middle = shot.pixelColor(x, int(r.top()) + 24);
        QCOMPARE(top.name(), middle.name());
    }

    // A tile's colours move to their new state, they do not jump.
    void tileColoursAnimate()
    {
        QQuickItem *tile = item("compactSeries");
        auto *ground = tile->findChild<QQuickItem *>("tileGround");
        QVERIFY(ground);
        const QColor off = ground->property("color").value<QColor>();
        tile->setProperty("section", "movies"); // a section with a catalog: ready
        QVERIFY(tile->findChild<QObject *>("tileState")->property("ready").toBool());
        QCOMPARE(ground->property("color").value<QColor>(), off);
        QTRY_COMPARE(ground->property("color").value<QColor>(), QColor("#2A1452")); // Theme.cardOn
        tile->setProperty("section", "series");
        QTRY_COMPARE(ground->property("color").value<QColor>(), off);
    }

    // A download that fails says so on the tile, with a catalog or without,
    // until the next download starts (tiles-failed.png).
    void aFailedDownloadSaysSo()
    {
        QSignalSpy done(m_content.get(), &ContentStore::downloadFinished);
        m_content->download(Section::Series); // nothing answers on the session's server
        m_content->download(Section::Live);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 30000);
        for (const QList<QVariant> &d : done)
            QCOMPARE(d.at(1).toBool(), false);
        for (const char *name : {"wideSeries", "compactSeries", "wideLive", "compactLive"}) {
            auto *hint = item(name)->findChild<QQuickItem *>("tileHint");
            QVERIFY2(hint, name);
            QTRY_COMPARE(hint->opacity(), 1.0);
            QVERIFY(hint->isVisible());
            QCOMPARE(hint->findChild<QQuickItem *>("tileHintText")->property("text").toString(),
                     QString("Couldn't download. Try again."));
        }
        QCOMPARE(item("wideMovies")->findChild<QQuickItem *>("tileHint")->isVisible(), false);
        QTest::qWait(300); // let the frame settle for the picture
        QVERIFY(m_window->grabWindow().save(QStringLiteral(SHOT_DIR "/tiles-failed.png")));

        m_content->download(Section::Live);
        QCOMPARE(item("compactLive")->findChild<QObject *>("tileState")->property("failed").toBool(), false);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 3, 30000);
    }

    void screenshot()
    {
        QTest::qWait(300);
        const QImage shot = m_window->grabWindow();
        QVERIFY(shot.save(QStringLiteral(SHOT_DIR "/tiles.png")));
    }
};

QTEST_MAIN(TestTilesView)
#include "tst_tilesview.moc"
