#include "savestatus.h"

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
