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

    // The process tree's memory by PSS, each round's against its own
    // baseline's, and none while a process of it could not be read.
    void treeMemory_data()
    {
        QTest::addColumn<QList<double>>("added");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("within the goal") << QList<double>{200} << 0 << "met";
        QTest::newRow("over the goal") << QList<double>{201} << 0 << "NOT met";
        QTest::newRow("one round over, the median within") << QList<double>{150, 260, 190} << 0 << "met";
        QTest::newRow("the median over") << QList<double>{150, 260, 210} << 0 << "NOT met";
        QTest::newRow("within the goal, a helper unread") << QList<double>{50} << 1 << "no verdict";
        QTest::newRow("over the goal, a helper unread") << QList<double>{300} << 2 << "no verdict";
        QTest::newRow("nothing measured") << QList<double>{} << 0 << "NOT met";
    }
    void treeMemory()
    {
        QFETCH(QList<double>, added);
        QFETCH(int, unread);
        QFETCH(QString, verdict);
        QCOMPARE(QString::fromLatin1(BenchVerdict::text(BenchVerdict::treeMemory(added, 200, unread))), verdict);
    }

    // libVLC's growth while playing against the desktop engine's.
    void playMemory_data()
    {
        QTest::addColumn<double>("vlc");
        QTest::addColumn<double>("system");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("within 1.3x") << 221.0 << 170.0 << "met";
        QTest::newRow("over 1.3x") << 390.0 << 170.0 << "NOT met";
        QTest::newRow("the desktop engine not measured") << 100.0 << -1.0 << "NOT met";
        QTest::newRow("libVLC not measured") << -1.0 << 170.0 << "NOT met";
    }
    void playMemory()
    {
        QFETCH(double, vlc);
        QFETCH(double, system);
        QFETCH(QString, verdict);
        QCOMPARE(QString::fromLatin1(BenchVerdict::text(BenchVerdict::playMemory(vlc, system, 1.3))), verdict);
    }

    // The time to the first picture against the minimal player's: a try that
    // never drew its picture fails the figure instead of leaving the median.
    void firstPicture_data()
    {
        QTest::addColumn<QList<double>>("app");
        QTest::addColumn<QList<double>>("minimal");
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("within 1.2x") << QList<double>{1300, 1100, 1200} << QList<double>{1000, 1100, 1000} << 3
                                     << "met";
        QTest::newRow("the median over 1.2x, the fastest within")
            << QList<double>{900, 1300, 1400} << QList<double>{1000, 1000, 1000} << 3 << "NOT met";
        QTest::newRow("a try of the app drew no picture")
            << QList<double>{1000, 1000} << QList<double>{1000, 1000, 1000} << 3 << "NOT met";
        QTest::newRow("a try of the minimal player drew no picture")
            << QList<double>{1000, 1000, 1000} << QList<double>{1000, 1000} << 3 << "NOT met";
        QTest::newRow("even count: the mean of the middle two")
            << QList<double>{1000, 1150, 1250, 3000} << QList<double>{900, 1000, 1000, 1100} << 4 << "met";
        QTest::newRow("even count, over") << QList<double>{1000, 1250, 1350, 1400} << QList<double>{900, 1000, 1000, 1100}
                                          << 4 << "NOT met";
    }
    void firstPicture()
    {
        QFETCH(QList<double>, app);
        QFETCH(QList<double>, minimal);
        QFETCH(int, tries);
        QFETCH(QString, verdict);
        QCOMPARE(QString::fromLatin1(BenchVerdict::text(BenchVerdict::firstPicture(app, minimal, tries, 1.2))), verdict);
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
