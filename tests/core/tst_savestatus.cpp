#include "savestatus.h"
#include "scheduler.h"

#include <QSignalSpy>
#include <QtTest>

// One notice per outage of the disk, whichever stores fail and how often.
class TestSaveStatus : public QObject
{
    Q_OBJECT
private slots:
    void noticeOncePerOutage_data()
    {
        QTest::addColumn<QStringList>("steps"); // "store+" saved, "store-" failed, "dismiss"
        QTest::addColumn<int>("notices");
        QTest::addColumn<bool>("shownAtEnd");
        QTest::newRow("all saved") << QStringList{"prefs+", "vault+"} << 0 << false;
        QTest::newRow("many failures, one notice") << QStringList{"prefs-", "vault-", "prefs-", "catalogs-"} << 1 << true;
        QTest::newRow("dismissed, still failing: quiet")
            << QStringList{"prefs-", "dismiss", "prefs-", "vault-"} << 1 << false;
        QTest::newRow("one store recovers, another still fails: quiet")
            << QStringList{"prefs-", "vault-", "dismiss", "prefs+", "prefs-"} << 1 << false;
        QTest::newRow("every store recovered, then a new failure")
            << QStringList{"prefs-", "dismiss", "prefs+", "vault-"} << 2 << true;
        QTest::newRow("recovery alone keeps the notice until closed")
            << QStringList{"prefs-", "prefs+"} << 1 << true;
    }

    void noticeOncePerOutage()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, notices);
        QFETCH(bool, shownAtEnd);
        SaveStatus status;
        QSignalSpy changed(&status, &SaveStatus::noticeChanged);
        for (const QString &step : steps) {
            if (step == "dismiss")
                status.dismiss();
            else
                status.report(step.chopped(1), step.endsWith('+'));
        }
        QCOMPARE(status.noticesShown(), notices);
        QCOMPARE(status.notice(), shownAtEnd);
    }

    // A store's failed save is written again when another store saves (the
    // disk may have room again), once, and only the failing stores are asked.
    void failedStoresRetryAfterASave()
    {
        SaveStatus status;
        QStringList retried;
        bool vaultWrites = false;
        status.setRetry("vault", [&] {
            retried << "vault";
            status.report("vault", vaultWrites);
        });
        status.setRetry("prefs", [&] { retried << "prefs"; });
        status.report("vault", false);
        status.report("catalogs", false); // no retry of its own: skipped
        QCoreApplication::processEvents();
        QVERIFY(retried.isEmpty());

        vaultWrites = true;
        status.report("prefs", true);
        status.report("prefs", true);
        QTRY_COMPARE(retried, QStringList{"vault"});
        QVERIFY(!status.failing("vault"));
        QVERIFY(status.failing("catalogs"));
        QCoreApplication::processEvents();
        QCOMPARE(retried, QStringList{"vault"});
    }

    // With no save to follow, failing stores try again at a pace, but only
    // once the disk has more room than when they failed.
    void failedStoresRetryWhenRoomReturns()
    {
        ManualClock clock;
        ManualScheduler scheduler(&clock);
        SaveStatus status;
        qint64 room = 1000;
        int retries = 0;
        bool writes = false;
        status.setRetry("catalogs", [&] {
            ++retries;
            status.report("catalogs", writes);
        });
        status.setRetryPace(&scheduler, 20000, [&] { return room; });
        status.report("catalogs", false);
        QTRY_COMPARE(scheduler.pending(), 1);
        scheduler.advanceMs(20000);
        scheduler.advanceMs(20000);
        QCOMPARE(retries, 0); // no more room than at the failure
        room = 500;
        scheduler.advanceMs(20000);
        QCOMPARE(retries, 0);
        room = 4000;
        scheduler.advanceMs(20000);
        QCOMPARE(retries, 1); // failed again: now waits for more than 4000
        scheduler.advanceMs(20000);
        QCOMPARE(retries, 1);
        room = 9000;
        writes = true;
        scheduler.advanceMs(20000);
        QCOMPARE(retries, 2);
        QVERIFY(!status.failing());
        scheduler.advanceMs(60000);
        QCOMPARE(retries, 2);
        QCOMPARE(scheduler.pending(), 0);
    }

    // At the end every failing store writes at once, whatever the room and
    // through its immediate write where it has one; the stores that still
    // fail are named.
    void retryNowAsksEveryFailingStore()
    {
        ManualClock clock;
        ManualScheduler scheduler(&clock);
        SaveStatus status;
        QStringList asked;
        status.setRetry("prefs", [&] { asked << "prefs later"; }, [&] {
            asked << "prefs";
            status.report("prefs", true);
        });
        status.setRetry("catalogs", [&] {
            asked << "catalogs";
            status.report("catalogs", false);
        });
        status.setRetry("vault", [&] { asked << "vault"; });
        status.setRetryPace(&scheduler, 20000, [] { return qint64(0); }); // never more room
        status.report("vault", true);
        status.report("prefs", false);
        status.report("catalogs", false);
        QCOMPARE(status.retryNow(), QStringList{"catalogs"});
        asked.sort();
        QCOMPARE(asked, (QStringList{"catalogs", "prefs"}));
        QVERIFY(!status.failing("prefs"));
    }

    // Stores write from worker threads too.
    void reportFromAnotherThread()
    {
        SaveStatus status;
        QSignalSpy changed(&status, &SaveStatus::noticeChanged);
        QThread *t = QThread::create([&] { status.report("catalogs", false); });
        t->start();
        QVERIFY(t->wait(10000));
        delete t;
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(status.notice());
        QVERIFY(status.failing("catalogs"));
    }
};

QTEST_GUILESS_MAIN(TestSaveStatus)
#include "tst_savestatus.moc"
