#include "appfixture.h"
#include "sectionmodel.h"
#include "storage.h"
#include "viewmodels.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

// The playback services the root builds once and hands to QML; the section
// indexes built as the catalogs load.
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

    // A catalog's index is built as soon as the catalog is in memory, read
    // from disk at sign-in or downloaded, so its screen never waits for it.
    void indexesAreBuiltAsCatalogsLoad()
    {
        AppFixture f;
        QVERIFY(f.started);
        const SavedAccount a = f.accounts.upsert("demo", "demo", SignInInfo{"s1", "Sample Server", std::nullopt});
        SectionCatalog movies;
        movies.categories = {{"1", "Cached"}};
        for (int i = 1; i <= 3; ++i)
            movies.movies << VodItem{i, QString("Movie %1").arg(i), {}, "1", {}, "mp4", 0};
        movies.updated = QDateTime::currentDateTimeUtc();
        QVERIFY(Storage::writeAtomic(f.content.cachePath(a.accountKey(), Section::Movies), movies.toFile()));
        const SectionIndexCache &cache = f.root.viewModels().sectionIndexes();

        f.app.afterIntro();
        QTRY_VERIFY(f.content.isReady(Section::Movies));
        QCOMPARE(cache.builds(), 1);
        f.content.download(Section::Live);
        QTRY_VERIFY_WITH_TIMEOUT(f.content.isReady(Section::Live), 30000);
        QCOMPARE(cache.builds(), 2);

        for (const char *section : {"movies", "live"}) {
            std::unique_ptr<SectionModel> m(qobject_cast<SectionModel *>(f.root.viewModels().makeSectionModel(section)));
            m->load();
            QTRY_VERIFY(m->ready());
            QVERIFY(m->count() > 0);
        }
        QCOMPARE(cache.builds(), 2); // the screens found them built
    }
};

QTEST_GUILESS_MAIN(TestAppRoot)
#include "tst_approot.moc"
