#include "benchverdict.h"
#include "procstat.h"

#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using BenchVerdict::PlayWindow;
Q_DECLARE_METATYPE(PlayWindow)

class TestBenchVerdict : public QObject
{
    Q_OBJECT
private slots:
    // The app's play against the bare VideoOutput: a play that stalled, ended
    // or dropped its pictures is cheap because it does not play, and is never
    // met. The movie has 25 pictures a second; the windows are 8 s unless said.
    void playCost_data()
    {
        QTest::addColumn<PlayWindow>("app");
        QTest::addColumn<double>("appCost");
        QTest::addColumn<PlayWindow>("bare");
        QTest::addColumn<double>("bareCost");
        QTest::addColumn<QString>("verdict");
        const PlayWindow full{8, 8, 200, 200};
        QTest::newRow("both played, the app within 1.15x") << full << 1.1 << full << 1.0 << "met";
        QTest::newRow("both played, the app over 1.15x") << full << 1.2 << full << 1.0 << "NOT met";
        QTest::newRow("90 % of the window at 90 % of the rate")
            << PlayWindow{8, 7.2, 180, 180} << 1.0 << PlayWindow{8, 7.2, 180, 180} << 1.0 << "met";
        QTest::newRow("the app stalled: 5.1 s played in 15 s at 8 pictures a second")
            << PlayWindow{15, 5.1, 120, 120} << 1.0 << PlayWindow{15, 15, 375, 375} << 1.0 << "NOT met";
        QTest::newRow("the app continued near the end and ended") << PlayWindow{8, 3, 75, 75} << 0.4 << full << 1.0
                                                                  << "NOT met";
        QTest::newRow("the app played on, dropping pictures") << PlayWindow{8, 8, 100, 100} << 0.6 << full << 1.0
                                                              << "NOT met";
        QTest::newRow("the app received its pictures and drew few")
            << PlayWindow{8, 8, 200, 80} << 0.6 << full << 1.0 << "NOT met";
        QTest::newRow("the bare VideoOutput stalled") << full << 1.0 << PlayWindow{8, 2, 50, 50} << 0.3 << "NOT met";
        QTest::newRow("the bare VideoOutput did not play") << full << 1.0 << PlayWindow{} << -1.0 << "NOT met";
    }
    void playCost()
    {
        QFETCH(PlayWindow, app);
        QFETCH(double, appCost);
        QFETCH(PlayWindow, bare);
        QFETCH(double, bareCost);
        QFETCH(QString, verdict);
        QCOMPARE(QString::fromLatin1(BenchVerdict::text(BenchVerdict::playCost(app, appCost, bare, bareCost, 25, 1.15))),
                 verdict);
    }

    // The process tree's memory by PSS, and none while a process of it could not be read.
    void treeMemory_data()
    {
        QTest::addColumn<double>("pss");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("within the goal") << 300.0 << 0 << "met";
        QTest::newRow("over the goal") << 301.0 << 0 << "NOT met";
        QTest::newRow("within the goal, a helper unread") << 150.0 << 1 << "no verdict";
        QTest::newRow("over the goal, a helper unread") << 400.0 << 2 << "no verdict";
        QTest::newRow("nothing measured") << -1.0 << 0 << "NOT met";
    }
    void treeMemory()
    {
        QFETCH(double, pss);
        QFETCH(int, unread);
        QFETCH(QString, verdict);
        QCOMPARE(QString::fromLatin1(BenchVerdict::text(BenchVerdict::treeMemory(pss, 100, 200, unread))), verdict);
    }

    // A helper that has ended (a zombie until its parent reaps it) holds no
    // memory: it is left out, not counted as one whose memory could not be read.
    void anEndedHelperIsNotUnread()
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(0);
        // Once it has exited, left unreaped.
        siginfo_t info{};
        QCOMPARE(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
        QVERIFY(ProcStat::ended(child));
        const ProcStat::TreeMemory tree = ProcStat::treeMemory();
        int status = 0;
        ::waitpid(child, &status, 0);
        QCOMPARE(tree.unread, 0);
        QCOMPARE(tree.processes, 1);
        QVERIFY(tree.pssKb > 0 && tree.rssKb >= tree.pssKb);
    }
};

QTEST_GUILESS_MAIN(TestBenchVerdict)
#include "tst_benchverdict.moc"
