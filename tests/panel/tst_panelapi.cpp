/*
 * Runs a PanelAPI client against a SampleOperator on the local machine and checks the requests
 * that go out as well as what stays behind in the preferences and the vault. Before each test and
 * each data row, init builds a fresh operator, folder and client. A test then may plant an
 * HttpFault for a path, waits for a call with run, and reads the requests the operator recorded.
 * Time comes from a ManualClock, so the greeting interval is tested by moving the clock and not by
 * waiting.
 */
#include "clock.h"
#include "keychain.h"
#include "localvault.h"
#include "memorysecretstore.h"
#include "panelapi.h"
#include "prefs.h"
#include "sampleoperator.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>
#include <limits>

using TestSupport::run;

namespace {
// One key goes to both the operator and the client's configuration, and the greeting test expects
// it back in the x-lumora-key header.
const QString Key = QStringLiteral("TestPanelKey0123456789abcdefghijklmnopqr");

// A body that is empty, malformed or not an object gives an empty object. A check that a field is
// absent therefore passes on a missing body too, and needs a second check that some field is
// present.
QJsonObject bodyOf(const HttpRequest &r)
{
    return QJsonDocument::fromJson(r.body).object();
}
} // namespace

class TestPanelApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<SampleOperator> op;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<LocalVault> vault;
    // This store, the network manager and the clock are plain members that init does not rebuild.
    // The clock goes on from where the last test left it, so tests move it by steps and read it
    // instead of relying on a fixed time.
    MemorySecretStore legacy;
    std::unique_ptr<Keychain> keychain;
    QNetworkAccessManager nam;
    ManualClock clock;
    std::unique_ptr<PanelAPI> api;

    // Needs a started operator, since the server port is read from it. The account id is new on
    // every call, while user name and server id stay the same, and those two make up the
    // preference key used below.
    PanelSession session(const QString &user = "Ana/Bel") const
    {
        SavedAccount a;
        a.id = QUuid::createUuid();
        a.username = user;
        a.serverId = "s1";
        a.serverName = "Sample Server 1";
        a.expDate = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);
        a.lastUsed = clock.now();
        return PanelSession{a, ServerInfo{"s1", "One", "127.0.0.1", QString::number(op->iptvServers()[0]->port())}};
    }
    // Beats arrive on this path as well as greetings, so a count here covers both. Counts start
    // from zero in each test because the operator is new.
    QList<HttpRequest> helloRequests() const { return op->panel().requests(PanelEndpoints::helloPath()); }

private slots:
    // The order follows the dependencies: the operator must be listening before its base address
    // is read, and the keychain and the client hold references or pointers to objects built before
    // them.
    void init()
    {
        SampleOperatorOptions o;
        o.panelKey = Key;
        op = std::make_unique<SampleOperator>(o);
        QVERIFY(op->start());
        dir = std::make_unique<QTemporaryDir>();
        prefs = std::make_unique<Prefs>(dir->filePath("prefs.ini"));
        // The device identifier test opens this file a second time and must pass the same three
        // values to read it back.
        vault = std::make_unique<LocalVault>(dir->filePath("vault.dat"), "lumora-test-vlt|", "test-words",
                                             [] { return QByteArray("machine-1"); });
        keychain = std::make_unique<Keychain>(*vault, &legacy);
        AppConfig app = AppConfig::withPanelBase(op->panelBase());
        app.panelKey = Key;
        api = std::make_unique<PanelAPI>(&nam, app, prefs.get(), keychain.get(), &clock);
        PanelAPI::Timeouts t;
        // Long enough that only a stalled panel ever reaches it, even on a busy machine.
        t.helloMs = t.expiredMs = t.pingMs = t.beatMs = t.byeMs = 3000;
        api->setTimeouts(t);
    }
    // In reverse order of building: the preferences write their file when they
    // go, which must happen before the temporary folder is removed.
    void cleanup()
    {
        // The operator is not released here. The next init replaces it, and the new one is
        // constructed before the old one is destroyed.
        api.reset();
        keychain.reset();
        vault.reset();
        prefs.reset();
        dir.reset();
    }

    void helloSendsTheCommonBodyAndCachesTheInbox()
    {
        const PanelSession s = session();
        // Stored before the greeting, because the client takes the fcm_token field from this
        // preference.
        prefs->setString("lum.fcmToken", "tok");
        const auto inbox = run(api->hello(s, false));
        QCOMPARE(inbox.size(), 1);
        QCOMPARE(inbox[0].id, 201);
        const auto reqs = helloRequests();
        QCOMPARE(reqs.size(), 1);
        QCOMPARE(reqs[0].header("x-lumora-key"), Key.toUtf8());
        QCOMPARE(reqs[0].header("content-type"), QByteArray("application/json"));
        const QJsonObject b = bodyOf(reqs[0]);
        QCOMPARE(b.value("user").toString(), QString("Ana/Bel"));
        QCOMPARE(b.value("server_id").toString(), QString("s1"));
        QCOMPARE(b.value("platform").toString(), QString("mac"));
        QCOMPARE(b.value("model").toString(), QString("Mac"));
        QCOMPARE(b.value("exp_date").toDouble(), 1'900'000'000.0);
        QCOMPARE(b.value("fcm_token").toString(), QString("tok"));
        QCOMPARE(b.value("app_version").toString(), AppConfig::fromBuild().appVersion);
        // 36 characters is the length of a UUID written without braces: 32 hex digits and 4
        // hyphens.
        QCOMPARE(b.value("device_id").toString().size(), 36);
        QCOMPARE(api->cachedInbox(s), inbox);
        // The key joins the server id and the user name, lower-cased and with the slash replaced,
        // so s1 and "Ana/Bel" give s1_ana_bel. The time of the last greeting sits under the same
        // name without the .inbox ending.
        QVERIFY(prefs->contains("lum.hello.s1_ana_bel.inbox"));
    }

    // The interval is exclusive at its end: 899 seconds after a greeting the cached inbox is
    // returned without a request, while a full 900 seconds makes a new one due. The forced call in
    // between goes out although the interval is still running.
    void helloSkipsWithin900Seconds()
    {
        const PanelSession s = session();
        run(api->hello(s, false));
        clock.advanceSecs(899);
        QCOMPARE(run(api->hello(s, false)).size(), 1); // cached
        QCOMPARE(helloRequests().size(), 1);
        run(api->hello(s, true)); // forced
        QCOMPARE(helloRequests().size(), 2);
        clock.advanceSecs(900);
        run(api->hello(s, false));
        QCOMPARE(helloRequests().size(), 3);

        // A stored time far ahead does not block greetings.
        prefs->setReal("lum.hello.s1_ana_bel", clock.nowSecs() + 100000.0);
        run(api->hello(s, false));
        QCOMPARE(helloRequests().size(), 4);
    }

    // The accepted column says whether the answer counts as a greeting. The status plays no part,
    // so a 500 with ok true is accepted. An absent or null inbox counts as empty and replaces the
    // cached one, whereas one wrong type, such as a text id, rejects the whole answer and leaves
    // the one cached message.
    void helloAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("inboxSize");
        QTest::newRow("500 with ok true") << 500 << QByteArray(R"({"ok":true,"inbox":[]})") << true << 0;
        QTest::newRow("ok without inbox") << 200 << QByteArray(R"({"ok":true})") << true << 0;
        QTest::newRow("null inbox") << 200 << QByteArray(R"({"ok":true,"inbox":null,"config_version":null})") << true << 0;
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false,"inbox":[]})") << false << 1;
        QTest::newRow("malformed") << 200 << QByteArray(R"({"ok":tru)") << false << 1;
        QTest::newRow("not an object") << 200 << QByteArray(R"([1])") << false << 1;
        QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true"})") << false << 1;
        QTest::newRow("bad message") << 200 << QByteArray(R"({"ok":true,"inbox":[{"id":"1"}]})") << false << 1;
        QTest::newRow("config_version text") << 200 << QByteArray(R"({"ok":true,"config_version":"2"})") << false << 1;
    }
    void helloAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QFETCH(int, inboxSize);
        const PanelSession s = session();
        run(api->hello(s, false)); // caches the one-message inbox
        // More than 900 seconds, so the next call is due, and a newly stored time is bound to
        // differ from the old one.
        clock.advanceSecs(1000);
        const double before = prefs->real("lum.hello.s1_ana_bel", 0);
        HttpFault f;
        f.status = status;
        f.body = body;
        op->panel().setFault(PanelEndpoints::helloPath(), f);
        QCOMPARE(run(api->hello(s, false)).size(), inboxSize);
        QCOMPARE(api->cachedInbox(s).size(), inboxSize);
        // An accepted answer stores the new time. A rejected one leaves the old time, so the next
        // call is still due.
        QCOMPARE(prefs->real("lum.hello.s1_ana_bel", 0) != before, accepted);
    }

    void helloFailsOverToTheCacheOnStallOrRefusal()
    {
        const PanelSession s = session();
        run(api->hello(s, false));
        for (bool stall : {true, false}) {
            // Moving on in each round keeps a request due whether or not the failed round before
            // it stored a time.
            clock.advanceSecs(1000);
            HttpFault f;
            f.stall = stall;
            f.refuse = !stall;
            op->panel().setFault(PanelEndpoints::helloPath(), f);
            QCOMPARE(run(api->hello(s, false)).size(), 1);
        }
    }

    // Only a JSON true for expired yields an answer; the text "true" does not. Within an answer,
    // an exp or plan of the wrong type is dropped without rejecting the rest. An exp of 0 in a row
    // means that no date is expected.
    void checkExpired_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("some");
        QTest::addColumn<qint64>("exp");
        QTest::addColumn<QString>("plan");
        QTest::newRow("expired with date and plan") << QByteArray(R"({"expired":true,"exp":1700000000,"plan":"Gold"})") << true << qint64(1700000000) << "Gold";
        QTest::newRow("exp 0, no plan") << QByteArray(R"({"expired":true,"exp":0})") << true << qint64(0) << "";
        QTest::newRow("exp text") << QByteArray(R"({"expired":true,"exp":"17","plan":5})") << true << qint64(0) << "";
        QTest::newRow("not expired") << QByteArray(R"({"expired":false,"exp":1})") << false << qint64(0) << "";
        QTest::newRow("expired as text") << QByteArray(R"({"expired":"true"})") << false << qint64(0) << "";
        QTest::newRow("not json") << QByteArray("<html>") << false << qint64(0) << "";
    }
    void checkExpired()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, some);
        QFETCH(qint64, exp);
        QFETCH(QString, plan);
        HttpFault f;
        f.body = body;
        f.status = 403; // the status is never looked at
        op->panel().setFault(PanelEndpoints::expiredPath(), f);
        const auto a = run(api->checkExpired("ana"));
        QCOMPARE(a.has_value(), some);
        if (a) {
            // Zero stands for no date, so the row with "exp":0 must give an empty optional and not
            // 1 January 1970.
            QCOMPARE(a->exp.has_value(), exp > 0);
            if (exp > 0)
                QCOMPARE(a->exp->toSecsSinceEpoch(), exp);
            QCOMPARE(a->plan, plan);
        }
        const auto req = op->panel().requests(PanelEndpoints::expiredPath()).last();
        QCOMPARE(bodyOf(req).value("user").toString(), QString("ana"));
        // QJsonObject returns its keys sorted, so the expected list is in alphabetical order.
        // Comparing the full list also shows that nothing else is sent.
        QCOMPARE(bodyOf(req).keys(), (QStringList{"device_id", "user"}));
    }

    void checkExpiredAgainstTheSampleOperator()
    {
        // Registered as "Old" and asked for as "old", so the lookup has to ignore case.
        op->endpoints().setExpired("Old", {1'600'000'000, "Basic"});
        const auto a = run(api->checkExpired("old"));
        QVERIFY(a);
        QCOMPARE(a->plan, QString("Basic"));
        QVERIFY(!run(api->checkExpired("someone")));
    }

    // A beat needs an active session and sends nothing without one. The playing object is always
    // part of a normal beat, while net appears only when a second object is given.
    void beatAndBye()
    {
        run(api->beat({{"kind", "live"}}, std::nullopt));
        QCOMPARE(helloRequests().size(), 0); // no active session

        api->setActive(session());
        run(api->beat({{"kind", "live"}}, std::nullopt));
        run(api->beat({{"kind", "movie"}}, QJsonObject{{"rtt", 12}}));
        // JSON has no way to write infinity. The beat is still sent, which is why three requests
        // are counted below, but with an empty body.
        run(api->beat({{"pos", std::numeric_limits<double>::infinity()}}, std::nullopt));
        const auto reqs = helloRequests();
        QCOMPARE(reqs.size(), 3);
        QVERIFY(!bodyOf(reqs[0]).contains("net"));
        QCOMPARE(bodyOf(reqs[0]).value("playing").toObject().value("kind").toString(), QString("live"));
        QCOMPARE(bodyOf(reqs[1]).value("net").toObject().value("rtt").toInt(), 12);
        QVERIFY(reqs[2].body.isEmpty()); // not representable as JSON: no body

        run(api->bye());
        const auto bye = op->panel().requests(PanelEndpoints::byePath());
        QCOMPARE(bye.size(), 1);
        QCOMPARE(bodyOf(bye[0]).keys(), QStringList{"device_id"});
    }

    // An answer gives at least 1, because 0 is the result for a server that cannot be reached.
    void ping()
    {
        PanelSession s = session();
        QVERIFY(run(api->ping(s)) >= 1); // the sample server answers (any status counts)
        // Listening and closing again yields a port on which nothing answers. The number must be
        // read before close, since serverPort returns 0 once the server has stopped listening.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        s.server.port = QString::number(port);
        QCOMPARE(run(api->ping(s)), 0);
    }

    void deviceIdIsCreatedOnceAndMigratedFromLegacy()
    {
        // Two requests at once end with one identifier.
        auto a = QtConcurrent::run([&] { return api->deviceId(); });
        auto b = QtConcurrent::run([&] { return api->deviceId(); });
        QCOMPARE(a.result(), b.result());
        QCOMPARE(api->deviceId(), a.result());
        // A second vault on the same file, opened while the first is still alive, shows that the
        // identifier is already on disk when deviceId returns.
        LocalVault reopened(dir->filePath("vault.dat"), "lumora-test-vlt|", "test-words",
                            [] { return QByteArray("machine-1"); });
        QCOMPARE(reopened.get("device-id").value_or(""), a.result());

        // A legacy identifier moves into a fresh vault and leaves the legacy store.
        QTemporaryDir other;
        LocalVault v2(other.filePath("vault.dat"), "lumora-test-vlt|", "test-words",
                      [] { return QByteArray("machine-1"); });
        // Declared before the keychain and the client that use it, so that it is destroyed after
        // them.
        MemorySecretStore old;
        old.put("device-id", "LEGACY-ID");
        Keychain k2(v2, &old);
        PanelAPI api2(&nam, AppConfig::fromBuild(), prefs.get(), &k2, &clock);
        QCOMPARE(api2.deviceId(), QString("LEGACY-ID"));
        QVERIFY(!old.contains("device-id"));
        QCOMPARE(v2.get("device-id").value_or(""), QString("LEGACY-ID"));
    }
};

QTEST_GUILESS_MAIN(TestPanelApi)
#include "tst_panelapi.moc"
