/*
 * Checks that CappedNetworkAccessManager stops a reply whose body passes its limit, and that the
 * code relying on it copes with the cut. In-process servers send answers of chosen sizes, and
 * get() waits for each reply before the test looks at it. The first test covers the manager
 * itself, the second the one that the picture factory makes, and the third a RemoteConfig that
 * must keep its last good state.
 */
#include "cappednetwork.h"
#include "clock.h"
#include "httpserver.h"
#include "remoteconfig.h"
#include "remoteimages.h"
#include "sampleoperator.h"
#include "testsupport.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// What one answer may hold: past the limit a reply stops as it arrives,
// whatever the server announces; the panel's configuration and the pictures
// go through managers with that limit.
class TestAnswerCap : public QObject
{
    Q_OBJECT

    static QNetworkReply *get(QNetworkAccessManager &nam, const QString &url, bool head = false)
    {
        // The braces matter: with parentheses this line would declare a function.
        QNetworkRequest req{QUrl(url)};
        QNetworkReply *reply = head ? nam.head(req) : nam.get(req);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A reply that has already finished will not send the signal again, so waiting for it
        // would use up the whole 20 seconds.
        if (!reply->isFinished())
            done.wait(20000);
        // The caller owns the reply and keeps it in a unique_ptr declared after the manager, so it
        // is deleted before the manager is.
        return reply;
    }

private slots:
    void replies_data()
    {
        QTest::addColumn<qint64>("bodySize");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("head");
        QTest::addColumn<bool>("tooLarge");
        const qint64 limit = 256 * 1024;
        QTest::newRow("announced past the limit") << 4 * limit << false << false << true;
        // A chunked answer announces no length, so the limit can only be noticed by counting the
        // bytes as they arrive.
        QTest::newRow("chunked past the limit") << 4 * limit << true << false << true;
        // The limit is inclusive: a body of exactly 262144 bytes passes whole.
        QTest::newRow("at the limit") << limit << false << false << false;
        // A HEAD answer announces 1 MiB but carries no body, so the announced length alone must
        // not fail it.
        QTest::newRow("HEAD announcing more") << 4 * limit << false << true << false;
    }

    void replies()
    {
        QFETCH(qint64, bodySize);
        QFETCH(bool, chunked);
        QFETCH(bool, head);
        QFETCH(bool, tooLarge);
        HttpServer server;
        server.route("/big", [&](const HttpRequest &) {
            HttpResponse r = HttpResponse::text(QByteArray(bodySize, 'x'));
            r.chunked = chunked;
            return r;
        });
        QVERIFY(server.listen());
        // Must equal the limit in replies_data, or the row at the limit no longer tests the edge.
        CappedNetworkAccessManager nam(256 * 1024);
        std::unique_ptr<QNetworkReply> reply(get(nam, server.baseUrl() + "/big", head));
        QVERIFY(reply->isFinished());
        QCOMPARE(CappedNetworkAccessManager::answerTooLarge(reply.get()), tooLarge);
        if (!tooLarge) {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll().size(), head ? 0 : bodySize);
        } else if (!chunked) {
            QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError); // stopped before any of it
            QCOMPARE(reply->readAll().size(), 0);
        }
    }

    // A picture past its limit fails; the engine shows none.
    void pictures()
    {
        HttpServer server;
        server.route("/poster.jpg", [](const HttpRequest &) {
            // One byte more than allowed is the smallest picture that has to fail.
            return HttpResponse{200, "image/jpeg", QByteArray(ImageNetworkFactory::MaxPictureBytes + 1, 'x')};
        });
        QVERIFY(server.listen());
        QTemporaryDir dir;
        ImageNetworkFactory factory(dir.path());
        // The manager is created without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<QNetworkAccessManager> nam(factory.create(nullptr));
        std::unique_ptr<QNetworkReply> reply(get(*nam, server.baseUrl() + "/poster.jpg"));
        QVERIFY(CappedNetworkAccessManager::answerTooLarge(reply.get()));
    }

    // An oversized configuration from the panel changes nothing and keeps the copy on disk.
    void panelConfiguration()
    {
        SampleOperatorOptions o;
        o.panelKey = AppConfig::fromBuild().panelKey;
        SampleOperator op(o);
        QVERIFY(op.start());
        QTemporaryDir dir;
        CappedNetworkAccessManager nam(64 * 1024);
        ManualClock clock;
        RemoteConfig rc(&nam, AppConfig::withPanelBase(op.panelBase()), dir.path(), &clock);
        TestSupport::run(rc.refresh());
        QVERIFY(rc.loaded());
        // Kept as the reference for both comparisons below.
        const PanelConfig good = rc.config();
        QVERIFY(!good.servers.isEmpty());

        // A changed configuration, padded with the blank lines a reader skips.
        QJsonObject changed = op.config();
        // The new value makes a wrongly accepted answer visible: without it, the configuration
        // would equal the good one either way.
        changed.insert("whatsapp", "5491100000000");
        op.setConfig(changed);
        HttpFault huge;
        // The padding alone is 1 MiB, 16 times the cap of 64 KiB, while the content in front of it
        // stays readable, so size is the one reason to refuse it.
        huge.body = op.configFile() + QByteArray(1024 * 1024, '\n');
        op.panel().setFault(SampleOperator::configPath(), huge);
        TestSupport::run(rc.refresh());
        QCOMPARE(rc.config(), good);
        // This second instance is never refreshed, so what it holds comes from the folder and
        // shows that the stored copy was not overwritten.
        RemoteConfig reread(&nam, AppConfig::withPanelBase(op.panelBase()), dir.path(), &clock);
        QCOMPARE(reread.config(), good);
    }
};

QTEST_GUILESS_MAIN(TestAnswerCap)
#include "tst_answercap.moc"
