#include "clock.h"
#include "refreshloop.h"
#include "remoteconfig.h"
#include "sampleoperator.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

// The configuration loop: a refresh after each wait, the next wait only once
// the refresh has ended, and nothing more once the loop is gone.
class TestRefreshLoop : public QObject
{
    Q_OBJECT
private slots:
    void refreshesAfterEachWaitUntilDestroyed()
    {
        SampleOperatorOptions o;
        o.panelKey = AppConfig::fromBuild().panelKey;
        SampleOperator op(o);
        QVERIFY(op.start());
        QTemporaryDir dir;
        QNetworkAccessManager nam;
        RemoteConfig remote(&nam, AppConfig::withPanelBase(op.panelBase()), dir.path(), Clock::system());
        const QString path = SampleOperator::configPath();

        auto loop = std::make_unique<ConfigRefreshLoop>();
        loop->setInterval(50);
        loop->setRemote(&remote);
        QCOMPARE(op.panel().requests(path).size(), 0); // the first refresh waits for the interval
        QTRY_VERIFY(op.panel().requests(path).size() >= 3);
        QVERIFY(remote.loaded());

        // A refresh that takes longer than the interval is not overlapped by the next.
        HttpFault slow;
        slow.delayMs = 400;
        op.panel().setFault(path, slow);
        op.panel().clearRequests();
        QTest::qWait(600);
        QVERIFY(op.panel().requests(path).size() <= 2);

        loop.reset();
        op.panel().clearFaults();
        QTest::qWait(500); // a refresh may still be under way; afterwards nothing new starts
        op.panel().clearRequests();
        QTest::qWait(300);
        QCOMPARE(op.panel().requests(path).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRefreshLoop)
#include "tst_refreshloop.moc"
