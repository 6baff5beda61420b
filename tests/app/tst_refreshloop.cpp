#include "clock.h"
#include "refreshloop.h"
#include "remoteconfig.h"
#include "sampleoperator.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

// Counts the requests it is asked to make.
class CountingNam : public QNetworkAccessManager
{
public:
    int started = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++started;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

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
        CountingNam nam;
        RemoteConfig remote(&nam, AppConfig::withPanelBase(op.panelBase()), dir.path(), Clock::system());
        const QString path = SampleOperator::configPath();
        QByteArray steps; // 'R' a request reached the server, 'E' a refresh ended
        int ended = 0;
        QObject watching;
        connect(&op.panel(), &HttpServer::requestReceived, &watching, [&](const QString &p) {
            if (p == path)
                steps += 'R';
        });
        connect(&remote, &RemoteConfig::changed, &watching, [&] {
            steps += 'E';
            ++ended;
        });

        auto loop = std::make_unique<ConfigRefreshLoop>();
        loop->setInterval(50);
        loop->setRemote(&remote);
        QCOMPARE(nam.started, 0); // the first refresh waits for the interval
        QTRY_VERIFY(op.panel().requests(path).size() >= 3);
        QVERIFY(remote.loaded());

        // A refresh that takes longer than the interval is not overlapped by
        // the next: each request comes after the refresh before it has ended.
        HttpFault slow;
        slow.delayMs = 400;
        op.panel().setFault(path, slow);
        steps.clear();
        QTRY_VERIFY_WITH_TIMEOUT(steps.count('R') >= 3, 20000);
        QVERIFY2(!steps.contains("RR"), steps.constData());

        // Once the loop is gone, the refresh under way ends and no other
        // starts: a loop of the same interval started then refreshes twice
        // while the gone one would have started at least one more.
        op.panel().clearFaults();
        loop.reset();
        QTRY_COMPARE_WITH_TIMEOUT(ended, nam.started, 10000);
        steps.clear();
        const int startedBefore = nam.started;
        int otherRefreshes = 0;
        qsizetype requestsByThen = -1;
        QNetworkAccessManager otherNam;
        RemoteConfig other(&otherNam, AppConfig::withPanelBase(op.panelBase()), dir.path(), Clock::system());
        connect(&other, &RemoteConfig::changed, &watching, [&] {
            if (++otherRefreshes == 2)
                requestsByThen = steps.count('R');
        });
        ConfigRefreshLoop witness;
        witness.setInterval(50);
        witness.setRemote(&other);
        QTRY_VERIFY_WITH_TIMEOUT(otherRefreshes >= 2, 10000);
        QCOMPARE(requestsByThen, 2); // the other loop's own
        QCOMPARE(nam.started, startedBefore);
    }
};

QTEST_GUILESS_MAIN(TestRefreshLoop)
#include "tst_refreshloop.moc"
