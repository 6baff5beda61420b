#include "appfixture.h"
#include "fakeengines.h"
#include "heldfilelimit.h"
#include "playercontroller.h"
#include "scheduler.h"
#include "sectionmodel.h"
#include "storage.h"
#include "testsupport.h"
#include "viewmodels.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThreadPool>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <unistd.h>

namespace {

// Read by nothing, so the compiler keeps the allocations it cannot see used.
void *volatile g_keep = nullptr;

long long residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024) : -1;
}

} // namespace

// The playback services the root builds once and hands to QML; the section
// indexes built as the catalogs load; the heap given back after a player.
class TestAppRoot : public QObject
{
    Q_OBJECT

private slots:
    // The program ends while a downloaded catalog's write is under way, and
    // that write then fails: the end waits for it and names the catalogs as
    // not written (nothing had failed before, so nothing else would ask);
    // with room, the next end writes them and names nothing.
    void aCatalogWriteUnderWayAtTheEndIsCounted()
    {
        AppFixture f;
        QVERIFY(f.started);
        TestSupport::run(f.remote.refresh());
        QVERIFY(f.remote.loaded());
        auto signIn = f.app.login("demo", "demo", true);
        QTRY_COMPARE_WITH_TIMEOUT(f.app.route(), Route::home(), 15000);
        QTRY_VERIFY(!f.root.saves().failing());
        const SavedAccount account = f.accounts.accounts().value(0);
        const QString liveFile = f.content.cachePath(account.accountKey(), Section::Live);
        {
            HeldFileLimit limit(16 * 1024); // far below a file of 600 channels
            QVERIFY(limit.ok());
            f.content.download(Section::Live);
            QTRY_VERIFY_WITH_TIMEOUT(limit.holding(), 20000);
            QVERIFY(!f.root.saves().failing("catalogs"));
            limit.release();
            QCOMPARE(f.root.writeWaitingSaves(), QStringList{QStringLiteral("catalogs")});
        }
        QCOMPARE(f.root.writeWaitingSaves(), QStringList());
        QVERIFY(SectionCatalog::fromFile(Storage::readFile(liveFile).value_or("")));
        Q_UNUSED(signIn);
    }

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

    // A player's frames are megabytes each, and the allocator keeps what is
    // freed between blocks still in use: a while after a player goes, the
    // free heap goes back to the system.
    void freedHeapGoesBackAfterAPlayer()
    {
        ManualClock clock;
        ManualScheduler scheduler(&clock);
        FakeEngines engines;
        AppFixture f([&](AppRootOptions &o) {
            o.scheduler = &scheduler;
            o.engines = engines.factory();
        });
        QVERIFY(f.started);
        auto ctl = std::make_unique<PlayerController>(f.root.playback(), PlayItem{}, PlayerEngine::Apple);

        // What a film leaves: once a frame has been freed, glibc takes the
        // next ones of its size from the heap, and frames freed below one
        // still in use stay resident.
        constexpr size_t Frame = 1920 * 1080 * 3 / 2;
        g_keep = std::malloc(Frame);
        std::memset(g_keep, 1, Frame);
        std::free(g_keep);
        std::vector<char *> frames(8);
        for (char *&frame : frames) {
            frame = static_cast<char *>(std::malloc(Frame));
            QVERIFY(frame);
            g_keep = frame;
            std::memset(frame, 2, Frame);
        }
        void *newest = std::malloc(Frame);
        g_keep = newest;
        std::memset(newest, 3, Frame);
        for (char *frame : frames)
            std::free(frame);
        QThreadPool::globalInstance()->waitForDone();
        const long long before = residentMb();

        ctl.reset();
        scheduler.advanceMs(2000);
        QThreadPool::globalInstance()->waitForDone();
        const long long now = residentMb();
        QVERIFY2(now <= before - 12, qPrintable(QStringLiteral("resident %1 MB -> %2 MB").arg(before).arg(now)));
        std::free(newest);
    }
};

QTEST_GUILESS_MAIN(TestAppRoot)
#include "tst_approot.moc"
