/*
 * Checks the account login against local HTTP servers that are told to accept, refuse, delay,
 * stall or fail, both one server at a time and as a race over a list. A test starts its servers,
 * turns them into ServerInfo entries and passes these with the session to XtreamClient; the answer
 * is reduced to an error code, a server id or a short word and compared. The race tests also count
 * requests in the network manager, to see that no answer was left pending. Servers, session and
 * network manager are torn down after each run in a fixed order.
 */
#include "clock.h"
#include "contenttest.h"
#include "testsupport.h"
#include "xtreamclient.h"
#include "xtreamsession.h"

#include <QtTest>

using TestSupport::run;

namespace {

// How one server of a race treats the account "u"/"p".
enum Behaviour { Accept, SlowAccept, Refuse, Expire, Down, Stall, Broken };

// Folds success and failure into one number so that a data column can hold either. This works as
// long as no error code is itself -1.
int errorOf(const XtreamResult<AccountInfo> &r)
{
    return r.ok() ? -1 : int(r.error());
}

} // namespace

class TestXtreamLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<CountingNam> nam;
    std::unique_ptr<XtreamSession> session;
    // The session is handed a pointer to this clock, and the expiry dates given to the servers are
    // counted from it, so both start from the same current time.
    ManualClock clock;
    // Held by pointer because addServer() hands out raw addresses, which must stay good when the
    // vector grows for the next server.
    std::vector<std::unique_ptr<IptvServer>> servers;

    // The vector owns the server, so the returned pointer ends with cleanup(). The account list is
    // emptied: a login exists here only after addAccount().
    IptvServer *addServer(const QString &id)
    {
        servers.push_back(std::make_unique<IptvServer>(id, "Server " + id));
        IptvServer *s = servers.back().get();
        s->setAccounts({});
        // QVERIFY leaves its function with a plain return, which a function returning a pointer
        // cannot have, so it sits in a void lambda. A failure is recorded but does not stop
        // addServer().
        [&] { QVERIFY(s->listen()); }();
        return s;
    }

    ServerInfo serverWith(const QString &id, Behaviour b)
    {
        IptvServer *s = addServer(id);
        // One day ahead of the clock, so the date alone expires nobody; Expire differs from Accept
        // by its status text only.
        const QString later = QString::number(clock.nowSecs() + 86400);
        HttpFault f;
        switch (b) {
        case Accept:
            s->addAccount({"u", "p", "Active", later});
            break;
        case SlowAccept:
            s->addAccount({"u", "p", "Active", later});
            // Long enough to answer after an undelayed server, yet far below the time-outs set in
            // init().
            f.delayMs = 200;
            s->setActionFault("", f);
            break;
        case Refuse:
            break;
        case Expire:
            s->addAccount({"u", "p", "Expired", later});
            break;
        case Down:
            s->http().close();
            break;
        case Stall:
            f.stall = true;
            s->setActionFault("", f);
            break;
        case Broken:
            f.status = 502;
            s->setActionFault("", f);
            break;
        }
        return serverInfo(*s);
    }

private slots:
    // Qt Test calls this before every data row, not just once per function, so request counts
    // start afresh for each row.
    void init()
    {
        clock.setMs(QDateTime::currentMSecsSinceEpoch());
        nam = std::make_unique<CountingNam>();
        session = std::make_unique<XtreamSession>(nam.get(), "Lumora/test", &clock);
        // Long enough that only a stalled server ever reaches it, even on a busy machine.
        session->setTimeouts(2000, 10000);
    }

    void cleanup()
    {
        // The session was given raw pointers to nam and to the clock, so it goes first. Left to
        // the member order, the clock would be destroyed before it.
        session.reset();
        nam.reset();
        servers.clear();
    }

    // One server's account check, against the sample operator's accounts.
    void singleServer_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("error"); // -1: success
        QTest::addColumn<bool>("hasExpiry");

        QTest::newRow("demo") << "demo" << "demo" << -1 << true;
        // The characters + & = have a meaning of their own in a query string, so the password must
        // arrive at the server unchanged by them.
        QTest::newRow("plus and ampersand") << "tricky" << "p+ss&word=1" << -1 << true;
        QTest::newRow("no expiry, auth as text") << "noexp" << "noexp" << -1 << false;
        // Differs from the first row by one capital letter: the password is compared exactly.
        QTest::newRow("wrong password") << "demo" << "Demo" << int(XtreamError::badLogin) << false;
        QTest::newRow("expired status") << "expired" << "expired" << int(XtreamError::expired) << false;
        QTest::newRow("expiry date passed") << "lapsed" << "lapsed" << int(XtreamError::expired) << false;
        QTest::newRow("banned") << "banned" << "banned" << int(XtreamError::badLogin) << false;
    }

    void singleServer()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, error);
        QFETCH(bool, hasExpiry);
        // Not made by addServer(), which would empty the account list; the rows need the sample
        // accounts.
        servers.push_back(std::make_unique<IptvServer>("s1", "One"));
        QVERIFY(servers.back()->listen());
        const ServerInfo info = serverInfo(*servers.back());
        const auto r = run(XtreamClient{info, {user, password}, session.get()}.login());
        QCOMPARE(errorOf(r), error);
        if (r.ok()) {
            QCOMPARE(r->server, info);
            QCOMPARE(r->expDate.has_value(), hasExpiry);
            QVERIFY(r->maxConnections >= 0);
        }
    }

    void singleServerHttpFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        QTest::newRow("401") << 401 << QByteArray("{}") << int(XtreamError::badLogin);
        QTest::newRow("403") << 403 << QByteArray("") << int(XtreamError::badLogin);
        // The status decides before the body: auth is 1 here, yet 503 counts as a network failure.
        QTest::newRow("503") << 503 << QByteArray(R"({"user_info":{"auth":1}})") << int(XtreamError::network);
        QTest::newRow("HTML") << 200 << QByteArray("<html></html>") << int(XtreamError::network);
        // Valid JSON without account data is a refused login, whereas the HTML above is no JSON at
        // all and counts as a network failure.
        QTest::newRow("a list") << 200 << QByteArray("[]") << int(XtreamError::badLogin);
    }

    void singleServerHttpFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        IptvServer *s = addServer("s1");
        s->addAccount({"u", "p"});
        HttpFault f;
        f.status = status;
        f.body = body;
        s->setActionFault("", f);
        QCOMPARE(errorOf(run(XtreamClient{serverInfo(*s), {"u", "p"}, session.get()}.login())), error);
    }

    void race_data()
    {
        QTest::addColumn<QList<int>>("behaviours"); // servers A, B, C... in list order
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("winner"); // a server id, or the error
        const QString none;

        QTest::newRow("A down, B refuses, C accepts") << QList<int>{Down, Refuse, Accept} << none << "C";
        // B answers about 200 ms after C and still wins, because it stands earlier in the list.
        QTest::newRow("list order beats answer order") << QList<int>{Down, SlowAccept, Accept} << none << "B";
        QTest::newRow("preferred C") << QList<int>{Down, Accept, Accept} << "C" << "C";
        // Once the preferred server has failed, list order applies again, so B comes before C.
        QTest::newRow("preferred A fails") << QList<int>{Refuse, Accept, Accept} << "A" << "B";
        QTest::newRow("preferred unknown") << QList<int>{Refuse, Accept} << "Z" << "B";
        QTest::newRow("preferred slow, waited for") << QList<int>{Accept, SlowAccept} << "B" << "B";
        QTest::newRow("all down") << QList<int>{Down, Down, Broken} << none << "network";
        QTest::newRow("one refuses, others down") << QList<int>{Down, Refuse, Down} << none << "badLogin";
        // Read with the row above, this gives the rank of failures: expired before badLogin,
        // badLogin before network.
        QTest::newRow("one expired, one refuses") << QList<int>{Refuse, Expire} << none << "expired";
        QTest::newRow("expired and down") << QList<int>{Down, Expire, Stall} << none << "expired";
        QTest::newRow("one server accepts") << QList<int>{Accept} << none << "A";
    }

    void race()
    {
        QFETCH(QList<int>, behaviours);
        QFETCH(QString, preferred);
        QFETCH(QString, winner);
        QList<ServerInfo> list;
        for (int i = 0; i < behaviours.size(); ++i)
            list << serverWith(QString(QChar('A' + i)), Behaviour(behaviours.at(i)));

        const auto r = run(XtreamClient::login(session.get(), {"u", "p"}, list,
                                               preferred.isEmpty() ? std::nullopt : std::optional(preferred)));
        // Reduces the result to one word for the winner column. Every error other than the three
        // named ones ends up as "noServers", which no row expects.
        const QString got = r.ok() ? r->server.id
                            : r.error() == XtreamError::network ? "network"
                            : r.error() == XtreamError::expired ? "expired"
                            : r.error() == XtreamError::badLogin ? "badLogin"
                                                                 : "noServers";
        QCOMPARE(got, winner);
        // Every server was asked, and the call ended only after the last answer.
        QCOMPARE(nam->started, int(list.size()));
        QCOMPARE(nam->finished, nam->started);
    }

    // The preferred server answers at once; another one times out. The race
    // returns the preferred success only after the time-out.
    void waitsForTheSlowest()
    {
        const ServerInfo fast = serverWith("A", Accept);
        const ServerInfo stalled = serverWith("B", Stall);
        const auto r = run(XtreamClient::login(session.get(), {"u", "p"}, {fast, stalled}, QString("A")));
        QVERIFY(r.ok());
        QCOMPARE(r->server.id, QString("A"));
        QCOMPARE(nam->started, 2);
        QCOMPARE(nam->finished, 2); // the stalled request had timed out
    }

    void noServers()
    {
        // A preference cannot stand in for a server: with an empty list the call fails before any
        // request is sent.
        const auto r = run(XtreamClient::login(session.get(), {"u", "p"}, {}, QString("A")));
        QCOMPARE(errorOf(r), int(XtreamError::noServers));
        QCOMPARE(nam->started, 0);
    }
};

QTEST_GUILESS_MAIN(TestXtreamLogin)
#include "tst_xtreamlogin.moc"
