#include "clock.h"
#include "contentstore.h"
#include "contenttest.h"
#include "heldfilelimit.h"
#include "prefs.h"
#include "storage.h"
#include "testsupport.h"
#include "xtreamsession.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::run;

namespace {
constexpr qint64 Now = 1'800'000'000;

Session sessionFor(const IptvServer &server, const QString &user, const QString &password)
{
    SavedAccount a;
    a.id = QUuid::createUuid();
    a.username = user;
    a.serverId = server.id();
    a.serverName = server.name();
    return Session{a, Credentials{user, password}, serverInfo(server)};
}

// A clock that moves 100 ms every time it is read: every part of a body then
// counts as late enough for a progress report.
class TickingClock : public Clock
{
public:
    qint64 nowMs() const override { return m_ms += 100; }

private:
    mutable qint64 m_ms = Now * 1000;
};

// A clock that counts its reads: the store reads it once per finished
// download, just before it asks for the catalog's file to be written.
class CountingClock : public ManualClock
{
public:
    using ManualClock::ManualClock;
    qint64 nowMs() const override
    {
        ++reads;
        return ManualClock::nowMs();
    }
    mutable int reads = 0;
};

int listRequests(IptvServer &s, const QString &action)
{
    int n = 0;
    for (const HttpRequest &r : s.http().requests(IptvServer::apiPath()))
        if (r.query.queryItemValue("action") == action)
            ++n;
    return n;
}
} // namespace

class TestContentStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<IptvServer> server;
    std::unique_ptr<Prefs> prefs;
    QNetworkAccessManager nam;
    ManualClock clock{Now * 1000};
    std::unique_ptr<XtreamSession> xtream;
    std::unique_ptr<ContentStore> store;
    Session demo;

    QString moviesFile(const Session &s) const { return store->cachePath(s.accountKey(), Section::Movies); }
    void writeCachedMovies(const Session &s, std::optional<qint64> updatedSecs)
    {
        SectionCatalog c;
        c.categories = {{"1", "Old"}};
        VodItem m;
        m.id = 1;
        m.name = "Cached";
        m.ext = "mp4";
        c.movies = {m};
        if (updatedSecs)
            c.updated = QDateTime::fromSecsSinceEpoch(*updatedSecs, Qt::UTC);
        QVERIFY(Storage::writeAtomic(moviesFile(s), c.toFile()));
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<IptvServer>("s1", "One");
        CatalogSize size;
        size.movies = 3000;
        server->setCatalogSize(size);
        QVERIFY(server->listen());
        prefs = std::make_unique<Prefs>(dir->filePath("prefs.ini"));
        xtream = std::make_unique<XtreamSession>(&nam, "Lumora/test", &clock);
        xtream->setTimeouts(2000, 5000);
        store = std::make_unique<ContentStore>(xtream.get(), prefs.get(), dir->path(), &clock);
        demo = sessionFor(*server, "demo", "demo");
    }
    // In reverse order of building: the preferences write their file when they
    // go, which must happen before the temporary folder is removed.
    void cleanup()
    {
        store.reset();
        xtream.reset();
        prefs.reset();
        server.reset();
        dir.reset();
    }

    void downloadReportsProgressAndCaches()
    {
        run(store->attach(demo));
        QVERIFY(!store->isReady(Section::Movies));
        QList<double> steps;
        connect(store.get(), &ContentStore::progressChanged, this,
                [&] { steps << store->progress(Section::Movies); });
        QSignalSpy done(store.get(), &ContentStore::downloadFinished);
        store->download(Section::Movies);
        store->download(Section::Movies); // a second press while busy starts nothing
        QVERIFY(store->busy().contains(Section::Movies));
        QVERIFY(done.wait(10000));
        QCOMPARE(done.first().at(1).toBool(), true);
        QCOMPARE(listRequests(*server, "get_vod_streams"), 1);

        QCOMPARE(steps.first(), 0.0);
        QCOMPARE(steps.at(1), 0.12);
        QCOMPARE(steps.last(), 1.0);
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY2(steps[i] >= steps[i - 1], "progress never goes back");
        for (int i = 2; i < steps.size() - 1; ++i)
            QVERIFY(steps[i] >= 0.12 && steps[i] <= 0.98 + 1e-9);

        QVERIFY(store->isReady(Section::Movies));
        QCOMPARE(store->catalog(Section::Movies)->movies.size(), 3000);
        QCOMPARE(store->catalog(Section::Movies)->updated->toSecsSinceEpoch(), Now);
        QCOMPARE(store->lastUpdated()->toSecsSinceEpoch(), Now);

        // The next attach of the same account shows the cached catalog at once.
        ContentStore again(xtream.get(), prefs.get(), dir->path(), &clock);
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        run(again.attach(demo));
        QCOMPARE(again.catalog(Section::Movies)->movies, store->catalog(Section::Movies)->movies);
        QCOMPARE(again.progress(Section::Movies), 1.0);
        QVERIFY(!again.catalog(Section::Live));
        QCOMPARE(again.progress(Section::Live), 0.0);
    }

    void autoUpdate_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariant>("age");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("day, exactly a day") << "day" << QVariant(86400) << true;
        QTest::newRow("day, a second younger") << "day" << QVariant(86399) << false;
        QTest::newRow("default is day") << "" << QVariant(86400) << true;
        QTest::newRow("week, a day") << "week" << QVariant(86400) << false;
        QTest::newRow("week, a week") << "week" << QVariant(604800) << true;
        QTest::newRow("manual, a year") << "manual" << QVariant(31536000) << false;
        QTest::newRow("day, no date") << "day" << QVariant() << true;
        QTest::newRow("manual, no date") << "manual" << QVariant() << false;
        QTest::newRow("day, in the future") << "day" << QVariant(-3600) << false;
    }
    void autoUpdate()
    {
        QFETCH(QString, mode);
        QFETCH(QVariant, age);
        QFETCH(bool, refreshed);
        if (!mode.isEmpty())
            prefs->setString("lum.autoupd", mode);
        writeCachedMovies(demo, age.isValid() ? std::optional<qint64>(Now - age.toLongLong()) : std::nullopt);
        run(store->attach(demo));
        QCOMPARE(store->busy().contains(Section::Movies), refreshed);
        // Sections without a cached catalog are never downloaded automatically.
        QVERIFY(!store->busy().contains(Section::Live));
        QVERIFY(!store->busy().contains(Section::Series));
        QCOMPARE(store->catalog(Section::Movies)->movies.first().name, QString("Cached"));
        QCOMPARE(store->isReady(Section::Movies), !refreshed);
    }

    void failedListKeepsTheOldCatalog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("cut in the middle") << 0 << qint64(4000) << QByteArray();
        QTest::newRow("401") << 401 << qint64(-1) << QByteArray(R"({"user_info":{"auth":0}})");
        QTest::newRow("503") << 503 << qint64(-1) << QByteArray("[]");
        QTest::newRow("object instead of list") << 200 << qint64(-1) << QByteArray(R"({"user_info":{"auth":1}})");
    }
    void failedListKeepsTheOldCatalog()
    {
        QFETCH(int, status);
        QFETCH(qint64, cutAfter);
        QFETCH(QByteArray, body);
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        writeCachedMovies(demo, Now - 10);
        const QByteArray fileBefore = *Storage::readFile(moviesFile(demo));
        run(store->attach(demo));
        const SectionCatalog before = *store->catalog(Section::Movies);

        HttpFault f;
        if (status)
            f.status = status;
        if (!body.isNull())
            f.body = body;
        f.cutAfter = cutAfter;
        server->setActionFault("get_vod_streams", f);
        QSignalSpy done(store.get(), &ContentStore::downloadFinished);
        store->download(Section::Movies);
        QVERIFY(done.wait(10000));
        QCOMPARE(done.first().at(1).toBool(), false);
        QCOMPARE(*store->catalog(Section::Movies), before); // old categories included
        QCOMPARE(store->progress(Section::Movies), 1.0);
        QVERIFY(store->failed().contains(Section::Movies));
        QVERIFY(!store->busy().contains(Section::Movies));
        QCOMPARE(*Storage::readFile(moviesFile(demo)), fileBefore);

        // The next download leaves the failed set as it starts.
        server->clearActionFaults();
        store->download(Section::Movies);
        QVERIFY(!store->failed().contains(Section::Movies));
        QVERIFY(done.wait(10000));
        QCOMPARE(store->catalog(Section::Movies)->movies.size(), 3000);
    }

    void failedFirstDownloadLeavesNoCatalog()
    {
        run(store->attach(sessionFor(*server, "demo", "wrong")));
        QSignalSpy done(store.get(), &ContentStore::downloadFinished);
        store->download(Section::Live);
        QVERIFY(done.wait(10000));
        QVERIFY(!store->catalog(Section::Live));
        QCOMPARE(store->progress(Section::Live), 0.0);
        QVERIFY(store->failed().contains(Section::Live));
    }

    void anEmptyListIsAnEmptyCatalog()
    {
        HttpFault f;
        f.body = "[]";
        server->setActionFault("get_series", f);
        run(store->attach(demo));
        QSignalSpy done(store.get(), &ContentStore::downloadFinished);
        store->download(Section::Series);
        QVERIFY(done.wait(10000));
        QVERIFY(store->catalog(Section::Series));
        QVERIFY(store->catalog(Section::Series)->series.isEmpty());
        QVERIFY(!store->catalog(Section::Series)->categories.isEmpty());
    }

    void anAccountSwitchDuringADownload()
    {
        HttpFault slow;
        slow.held = true;
        slow.times = 1;
        server->setActionFault("get_vod_streams", slow);
        run(store->attach(demo));
        store->download(Section::Movies);
        QTRY_COMPARE(listRequests(*server, "get_vod_streams"), 1);
        const Session other = sessionFor(*server, "demo2", "demo2");
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        run(store->attach(other));
        QSignalSpy progress(store.get(), &ContentStore::progressChanged);
        QSignalSpy catalogs(store.get(), &ContentStore::catalogsChanged);
        QSignalSpy saved(store.get(), &ContentStore::saveResult);
        server->http().releaseHeld(); // the old download's answer comes after the switch
        // Its file written, the old download has done all it does.
        QVERIFY(saved.wait(10000));
        QCOMPARE(saved.first().first(), QVariant(true));
        QVERIFY(QFile::exists(moviesFile(demo)));
        // The old download wrote its own account's file and nothing of the new account's state.
        QVERIFY(!QFile::exists(moviesFile(other)));
        QVERIFY(!store->catalog(Section::Movies));
        QVERIFY(store->busy().isEmpty());
        QVERIFY(store->failed().isEmpty());
        QCOMPARE(progress.count(), 0);
        QCOMPARE(catalogs.count(), 0);
        QCOMPARE(store->session()->account.username, QString("demo2"));
    }

    // Servers that send their lists chunked announce no length: the progress
    // still climbs and the download succeeds, and a chunked answer cut in the
    // middle fails like any other, keeping the old catalog and its file.
    void chunkedListDownload_data()
    {
        QTest::addColumn<qint64>("cutAfter");
        QTest::newRow("whole") << qint64(-1);
        QTest::newRow("cut in the middle") << qint64(300'000);
    }
    void chunkedListDownload()
    {
        QFETCH(qint64, cutAfter);
        const bool whole = cutAfter < 0;
        server->setChunkedLists(true);
        {
            // The list really goes out without a length.
            QNetworkReply *reply = nam.get(QNetworkRequest(
                QUrl(server->baseUrl() + "/player_api.php?username=demo&password=demo&action=get_vod_streams")));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY(finished.wait(10000));
            QCOMPARE(reply->rawHeader("Transfer-Encoding"), QByteArray("chunked"));
            QVERIFY(!reply->hasRawHeader("Content-Length"));
            QCOMPARE(reply->readAll(), server->catalog().vodStreams());
            reply->deleteLater();
        }

        TickingClock ticking;
        XtreamSession chunkedSession(&nam, "Lumora/test", &ticking);
        chunkedSession.setTimeouts(2000, 5000);
        ContentStore chunkedStore(&chunkedSession, prefs.get(), dir->path(), &clock);
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        writeCachedMovies(demo, Now - 10);
        const QByteArray fileBefore = *Storage::readFile(moviesFile(demo));
        run(chunkedStore.attach(demo));
        const SectionCatalog before = *chunkedStore.catalog(Section::Movies);
        if (!whole) {
            HttpFault cut;
            cut.cutAfter = cutAfter;
            server->setActionFault("get_vod_streams", cut);
        }

        QList<double> steps;
        connect(&chunkedStore, &ContentStore::progressChanged, this,
                [&] { steps << chunkedStore.progress(Section::Movies); });
        QSignalSpy done(&chunkedStore, &ContentStore::downloadFinished);
        chunkedStore.download(Section::Movies);
        QVERIFY(done.wait(10000));
        QCOMPARE(done.first().at(1).toBool(), whole);

        // 0, 0.12 after the categories, then the transfer's reports, which
        // without a length stay below 0.12 + 0.86 x 0.95 until the end.
        QCOMPARE(steps.at(0), 0.0);
        QCOMPARE(steps.at(1), 0.12);
        QCOMPARE(steps.last(), 1.0);
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY2(steps[i] >= steps[i - 1], "progress never goes back");
        QList<double> transfer;
        for (double f : steps)
            if (f > 0.12 && f <= 0.12 + 0.86 * 0.95 + 1e-9)
                transfer << f;
        QVERIFY2(!transfer.isEmpty(), "the transfer reported its progress");

        QCOMPARE(chunkedStore.progress(Section::Movies), 1.0);
        QVERIFY(!chunkedStore.busy().contains(Section::Movies));
        QCOMPARE(chunkedStore.failed().contains(Section::Movies), !whole);
        if (whole) {
            QCOMPARE(chunkedStore.catalog(Section::Movies)->movies.size(), 3000);
            QCOMPARE(SectionCatalog::fromFile(*Storage::readFile(moviesFile(demo)))->movies,
                     chunkedStore.catalog(Section::Movies)->movies);
        } else {
            QCOMPARE(*chunkedStore.catalog(Section::Movies), before);
            QCOMPARE(*Storage::readFile(moviesFile(demo)), fileBefore);
        }
    }

    // A catalog whose file could not be written is kept and written once it
    // can be, getting its date then; one of an account that is gone is not.
    void unwrittenCatalogsWaitForTheDisk()
    {
        const QString data = dir->filePath("data");
        QVERIFY(QDir().mkpath(data));
        ContentStore blocked(xtream.get(), prefs.get(), data, &clock);
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        run(blocked.attach(demo));
        QSignalSpy saves(&blocked, &ContentStore::saveResult);
        QSignalSpy done(&blocked, &ContentStore::downloadFinished);
        // The data folder is replaced by a plain file: nothing can be written.
        QVERIFY(QDir().rename(data, dir->filePath("moved")));
        QVERIFY(Storage::writeAtomic(data, "blocker"));
        const QString movies = blocked.cachePath(demo.accountKey(), Section::Movies);
        const QString live = blocked.cachePath(demo.accountKey(), Section::Live);
        for (Section s : {Section::Movies, Section::Live}) {
            blocked.download(s);
            QVERIFY(done.wait(10000));
            QCOMPARE(done.last().at(1).toBool(), true);
        }
        QCOMPARE(saves.size(), 2);
        QVERIFY(!saves.at(0).at(0).toBool() && !saves.at(1).at(0).toBool());
        QVERIFY(!blocked.catalog(Section::Movies)->updated); // nothing on disk says "just now"
        QVERIFY(blocked.hasPendingSaves());

        QVERIFY(QFile::remove(data));
        QVERIFY(QDir().rename(dir->filePath("moved"), data));
        clock.advanceSecs(30); // the file keeps the time of the download
        QSignalSpy catalogs(&blocked, &ContentStore::catalogsChanged);
        blocked.writePendingSaves();
        QVERIFY(saves.wait(10000));
        QCOMPARE(saves.last().at(0).toBool(), true);
        QVERIFY(!blocked.hasPendingSaves());
        const auto onDisk = SectionCatalog::fromFile(Storage::readFile(movies).value_or(""));
        QVERIFY(onDisk);
        QCOMPARE(onDisk->movies, blocked.catalog(Section::Movies)->movies);
        QCOMPARE(onDisk->updated->toSecsSinceEpoch(), Now);
        QVERIFY(SectionCatalog::fromFile(Storage::readFile(live).value_or("")));
        QVERIFY(catalogs.size() >= 1);
        QCOMPARE(blocked.catalog(Section::Movies)->updated->toSecsSinceEpoch(), Now);
        QCOMPARE(blocked.catalog(Section::Live)->updated->toSecsSinceEpoch(), Now);

        // An account removed while its catalog waits: the catalog is dropped
        // and its files stay gone.
        QVERIFY(QFile::remove(movies));
        QVERIFY(QDir().rename(data, dir->filePath("moved")));
        QVERIFY(Storage::writeAtomic(data, "blocker"));
        blocked.download(Section::Movies);
        QVERIFY(done.wait(10000));
        QVERIFY(blocked.hasPendingSaves());
        QVERIFY(QFile::remove(data));
        QVERIFY(QDir().rename(dir->filePath("moved"), data));
        saves.clear();
        blocked.forgetPendingSaves(demo.accountKey());
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.last().at(0).toBool(), true);
        QVERIFY(!blocked.hasPendingSaves());
        blocked.writePendingSaves();
        QTRY_VERIFY(!QFile::exists(live)); // deleted after any write under way
        QVERIFY(!QFile::exists(movies));
    }

    // The same account entered again while its first download's catalog is
    // still being written: the second download's write is asked behind it,
    // the first fails (too large for the file size limit) and the second
    // (a smaller catalog) succeeds. The file keeps the second catalog, and
    // nothing of the first waits to be written over it once room is back.
    void aFailedOlderWriteNeverLandsOverANewerOne()
    {
        CountingClock storeClock(Now * 1000);
        ContentStore s(xtream.get(), prefs.get(), dir->path(), &storeClock);
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        QSignalSpy saves(&s, &ContentStore::saveResult);
        QSignalSpy done(&s, &ContentStore::downloadFinished);
        run(s.attach(demo));
        const QString movies = s.cachePath(demo.accountKey(), Section::Movies);
        {
            HeldFileLimit limit(16 * 1024); // far below a file of 3,000 movies
            QVERIFY(limit.ok());
            s.download(Section::Movies);
            QTRY_VERIFY_WITH_TIMEOUT(limit.holding(), 10000);
            QCOMPARE(storeClock.reads, 1);

            CatalogSize few;
            few.movies = 3;
            few.categories = 1;
            server->setCatalogSize(few);
            storeClock.advanceSecs(60);
            run(s.attach(demo));
            s.download(Section::Movies);
            QTRY_VERIFY_WITH_TIMEOUT(storeClock.reads == 2, 10000); // the second write is asked
            QVERIFY(saves.isEmpty());
            limit.release();
            QVERIFY(done.wait(10000));
            QCOMPARE(done.last().at(1).toBool(), true);
            QCOMPARE(saves.last().at(0).toBool(), true);
        }
        QVERIFY(!s.hasPendingSaves()); // a retry would have written the older one
        const auto onDisk = SectionCatalog::fromFile(Storage::readFile(movies).value_or(""));
        QVERIFY(onDisk);
        QCOMPARE(onDisk->updated->toSecsSinceEpoch(), Now + 60);
        QCOMPARE(onDisk->movies.size(), 3);
        QCOMPARE(s.catalog(Section::Movies)->updated->toSecsSinceEpoch(), Now + 60);
    }

    // The program ends while a catalog's write is under way, and the write
    // then fails: no event loop is left to take that in, so the end waits for
    // it, counts it, tries it once more and says it is not written; with room
    // it is written then.
    void aWriteUnderWayAtTheEndIsWaitedFor()
    {
        ContentStore s(xtream.get(), prefs.get(), dir->path(), &clock);
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        run(s.attach(demo));
        QSignalSpy saves(&s, &ContentStore::saveResult);
        const QString movies = s.cachePath(demo.accountKey(), Section::Movies);
        {
            HeldFileLimit limit(16 * 1024);
            QVERIFY(limit.ok());
            s.download(Section::Movies);
            QTRY_VERIFY_WITH_TIMEOUT(limit.holding(), 10000);
            limit.release();
            QVERIFY(!s.writePendingSavesNow());
            QVERIFY(!saves.isEmpty());
            QCOMPARE(saves.last().at(0).toBool(), false);
            QVERIFY(s.hasPendingSaves());
        }
        QVERIFY(s.writePendingSavesNow());
        QCOMPARE(saves.last().at(0).toBool(), true);
        const auto onDisk = SectionCatalog::fromFile(Storage::readFile(movies).value_or(""));
        QVERIFY(onDisk);
        QCOMPARE(onDisk->movies.size(), 3000);

        // Should the event loop run again, the write's ending says nothing more,
        // and the catalog shown has the date of the file.
        const qsizetype told = saves.size();
        QTRY_VERIFY_WITH_TIMEOUT(s.isReady(Section::Movies), 10000);
        QCOMPARE(saves.size(), told);
        QCOMPARE(s.catalog(Section::Movies)->updated, onDisk->updated);
    }

    // A retry's write fails; room comes back and the window closes before
    // that failure is taken in: the close writes the file, and the earlier
    // retry, ending after it, says nothing (it would say "not written" of a
    // file that is on disk).
    void aRetryTakenOverAtTheEndSaysNothing()
    {
        ContentStore s(xtream.get(), prefs.get(), dir->path(), &clock);
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        run(s.attach(demo));
        QSignalSpy saves(&s, &ContentStore::saveResult);
        QSignalSpy done(&s, &ContentStore::downloadFinished);
        const QString movies = s.cachePath(demo.accountKey(), Section::Movies);
        {
            HeldFileLimit limit(16 * 1024);
            QVERIFY(limit.ok());
            s.download(Section::Movies);
            QTRY_VERIFY_WITH_TIMEOUT(limit.holding(), 10000);
            limit.release();
            QVERIFY(done.wait(10000));
            QTRY_VERIFY(!saves.isEmpty());
            QCOMPARE(saves.last().at(0).toBool(), false);
            QVERIFY(s.hasPendingSaves());
        }
        {
            HeldFileLimit limit(16 * 1024);
            QVERIFY(limit.ok());
            s.writePendingSaves();
            QTRY_VERIFY_WITH_TIMEOUT(limit.holding(), 10000); // the retry's write has failed
            limit.release();
        }
        QVERIFY(s.writePendingSavesNow());
        QCOMPARE(saves.last().at(0).toBool(), true);
        QVERIFY(SectionCatalog::fromFile(Storage::readFile(movies).value_or("")));
        const qsizetype told = saves.size();
        // The retry's ending is posted already: run it.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(saves.size(), told);
        QVERIFY(!s.hasPendingSaves());
        // A later retry has nothing to do and is free to run.
        s.writePendingSaves();
        QCOMPARE(saves.size(), told);
    }

    // An account removed while its download runs: the download's catalog is
    // not written back once it ends. One started after the removal (the
    // account added again) is written as always.
    void aDownloadEndingAfterItsAccountWentWritesNothing()
    {
        ContentStore s(xtream.get(), prefs.get(), dir->path(), &clock);
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        run(s.attach(demo));
        QSignalSpy done(&s, &ContentStore::downloadFinished);
        const QString movies = s.cachePath(demo.accountKey(), Section::Movies);
        s.download(Section::Movies);
        s.forgetPendingSaves(demo.accountKey());
        QVERIFY(done.wait(10000));
        QVERIFY(s.writePendingSavesNow()); // after every write under way
        QVERIFY(!QFile::exists(movies));
        QVERIFY(!s.hasPendingSaves());

        s.download(Section::Movies);
        QVERIFY(done.wait(10000));
        QVERIFY(s.writePendingSavesNow());
        QVERIFY(QFile::exists(movies));
    }

    void unreadableCacheFilesAreSkipped()
    {
        AutoUpdate::setMode(*prefs, AutoUpdate::Mode::Manual);
        QVERIFY(Storage::writeAtomic(moviesFile(demo), R"({"categories":[],"live":[],"movies":[{"id":"x"}],"series":[]})"));
        QVERIFY(Storage::writeAtomic(store->cachePath(demo.accountKey(), Section::Live), R"({"categories":[],"live":[],"movies":[]})"));
        run(store->attach(demo));
        QVERIFY(store->catalogs().isEmpty());
        QVERIFY(!store->lastUpdated());
    }
};

QTEST_GUILESS_MAIN(TestContentStore)
#include "tst_contentstore.moc"
