/*
 * Tests an XtreamClient over real loopback connections, mostly against an IptvServer that plays
 * the provider and can be told to answer wrongly. Before each test function and each of its data
 * rows, init() builds a new server, network manager and session, and client() joins them into a
 * client for one call. Results are folded into an int by errorOf() so that data tables can state
 * the expected outcome. Tests of size limits use a capped manager, and one of them a raw socket
 * server on its own thread, which shares only atomics with the test. Time comes from injected
 * clocks, which decide whether progress is reported.
 */
#include "clock.h"
#include "cappednetwork.h"
#include "contenttest.h"
#include "testsupport.h"
#include "xtreamclient.h"
#include "xtreamsession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <simdjson.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using TestSupport::run;

namespace {

// A clock that moves 100 ms every time it is read: every chunk of a body
// then counts as late enough for a progress report.
class TickingClock : public Clock
{
public:
    qint64 nowMs() const override { return m_ms += 100; }

private:
    // Mutable because nowMs() is const but must still step. The first read gives
    // 1'800'000'000'100.
    mutable qint64 m_ms = 1'800'000'000'000;
};

// Lists the parameter names of a request target in the order sent, without decoding them:
// "/x?username=u&password=p" gives username, password. A target without "?" is taken whole, since
// indexOf() then gives -1 and the cut starts at 0.
QStringList queryNames(const QByteArray &target)
{
    QStringList names;
    for (const QByteArray &pair : target.mid(target.indexOf('?') + 1).split('&'))
        names << QString::fromLatin1(pair.left(pair.indexOf('=')));
    return names;
}

// Folds a result into one int, so that success and each error fit the same column of a data table.
// -1 stands for success, so no XtreamError may have that value.
int errorOf(const auto &result)
{
    return result.ok() ? -1 : int(result.error());
}

// A server on a thread of its own: it answers one request with a chunked
// list of `total` body bytes, its first piece at once and the rest, once told
// to go on, as fast as the connection takes it; it counts what it sent. It
// stops when the client goes, and says when a send has made no progress for
// a second (the client reads no more for now).
class FloodServer
{
public:
    // Binds to port 0, so the system picks a free port, and reads it back with getsockname(). If a
    // step fails, m_port stays 0 and no thread starts; the test must check port() before it
    // connects.
    explicit FloodServer(qint64 total) : m_total(total)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&addr), len) != 0
            || listen(m_listener, 1) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        // Started last: serve() needs the listener to be ready. As listen() has already run, a
        // client can connect as soon as the constructor returns, even before the thread reaches
        // accept().
        m_thread = std::thread([this] { serve(); });
    }
    ~FloodServer()
    {
        // Frees a serve() that still waits for goOn(); without it join() would never return when
        // the client failed before its first report.
        m_go = true;
        // Wakes a thread still blocked in accept() because no client came. The descriptor itself
        // is closed only after the join, so the thread never uses a number that was already given
        // back.
        shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }
    void goOn() { m_go = true; }
    // Counts every byte the system took, so headers and chunk framing are in it as well as the
    // body.
    qint64 sent() const { return m_sent; }
    // What this side's send buffer holds at most (as the system set it).
    qint64 sendBuffer() const { return m_sendBuffer; }
    // Everything is sent, the client went, or it reads nothing for now.
    bool resting() const { return m_resting; }

private:
    // Runs on the server's thread and handles a single connection. The order matters to the test:
    // the first piece goes out before the wait for m_go, because the client's first progress
    // report is what calls goOn().
    void serve()
    {
        const int c = accept(m_listener, nullptr, nullptr);
        if (c < 0)
            return;
        const timeval second{1, 0};
        // Makes a blocked send() give up after a second with EAGAIN, which sendAll() takes as the
        // sign that the client reads nothing for now.
        setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
        const int small = 64 * 1024; // little waits in this side's buffer
        setsockopt(c, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        int held = 0;
        socklen_t heldLen = sizeof held;
        // The size is read back because the system need not keep the one asked for; Linux doubles
        // it. On failure m_sendBuffer stays -1, which the test refuses.
        if (getsockopt(c, SOL_SOCKET, SO_SNDBUF, &held, &heldLen) == 0)
            m_sendBuffer = held;
        QByteArray request;
        char buf[4096];
        // Reads up to the blank line that ends the headers. The request is a GET, so no body
        // follows.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request.append(buf, n);
        }
        QByteArray entries;
        // Each entry ends in a comma, so the block of at least 64 KiB can be sent repeatedly
        // behind the opening bracket and read on as one list.
        while (entries.size() < 64 * 1024)
            entries += R"({"stream_id":1,"name":"Película","stream_type":"movie","container_extension":"mp4"},)";
        // Frames data as one HTTP chunk: its size in hex, a line break, the data, a line break.
        // 65536 bytes are announced as "10000".
        const auto piece = [](const QByteArray &data) {
            return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
        };
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        bool open = sendAll(c, head) && sendAll(c, piece("[" + entries));
        // Counts body bytes only, without the framing; the 1 is the opening bracket sent with the
        // first piece.
        qint64 body = entries.size() + 1;
        while (!m_go)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (open && body < m_total) {
            // The last piece is trimmed so that the body comes to exactly m_total bytes: with 3000
            // left, only 3000 bytes of the block are sent. A total smaller than the first piece
            // skips the loop.
            const QByteArray part = entries.left(qMin<qint64>(entries.size(), m_total - body));
            open = sendAll(c, piece(part));
            body += part.size();
        }
        // The chunk of size zero ends a chunked body.
        if (open)
            sendAll(c, "0\r\n\r\n");
        // Set on failure too, so a client that waits on resting() goes on when the connection
        // broke.
        m_resting = true;
        ::close(c);
    }

    // Sends all of data, going on after partial sends, and returns false once the connection is
    // gone. While the client merely reads nothing it keeps trying, one second per attempt.
    bool sendAll(int c, const QByteArray &data)
    {
        for (qint64 done = 0; done < data.size();) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would end the whole test process.
            const ssize_t n = send(c, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n > 0) {
                done += n;
                // Counted per send() and not per piece, so sent() is right even while a piece is
                // stuck halfway.
                m_sent += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Stays set once it is set, even if a later send gets through.
                m_resting = true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return false;
            }
        }
        return true;
    }

    qint64 m_total;
    int m_listener = -1;
    // Written before the thread starts and not changed afterwards, so it needs no atomic; the
    // values below it are shared while the thread runs.
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_resting{false};
    std::atomic<bool> m_go{false};
    std::atomic<qint64> m_sendBuffer{-1};
};

// The most a TCP connection's receive buffer grows to on this system, or -1.
qint64 tcpReceiveBufferMax()
{
    QFile f(QStringLiteral("/proc/sys/net/ipv4/tcp_rmem")); // "min default max"
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The file separates its numbers with tabs; simplified() turns them into single blanks so that
    // split() finds three fields. "4096 131072 6291456" gives 6291456.
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 max = fields.size() == 3 ? fields[2].toLongLong(&ok) : -1;
    return ok && max > 0 ? max : -1;
}

} // namespace

// The fixture and its tests. The members are rebuilt for every data row, so a fault, route or
// account set in one row does not reach the next.
class TestXtreamClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<IptvServer> server;
    std::unique_ptr<CountingNam> nam;
    // Holds plain pointers to nam and clock, so both must outlive it.
    std::unique_ptr<XtreamSession> session;
    // Shared by the server and the session. It stands still between calls of setMs(), so by
    // default a download gets no progress report before the final one.
    ManualClock clock;
    // The body limit for the streaming test: its data rows and its checks must use the same
    // number.
    static constexpr qint64 kLimit = 256 * 1024;

    // Reads the server's address at the time of the call, so a test that replaces the server must
    // call this afterwards. The default login is the account init() adds.
    XtreamClient client(const QString &user = "u", const QString &password = "p") const
    {
        return XtreamClient{serverInfo(*server), {user, password}, session.get()};
    }
    // Makes the API path answer with this status and body. It stays in force for later requests:
    // statuses() sets it once and asks twice.
    void fault(int status, const QByteArray &body)
    {
        HttpFault f;
        f.status = status;
        f.body = body;
        server->http().setFault(IptvServer::apiPath(), f);
    }

private slots:
    void init()
    {
        server = std::make_unique<IptvServer>("s1", "One");
        server->setClock(&clock);
        server->addAccount({"u", "p"});
        clock.setMs(QDateTime::currentMSecsSinceEpoch());
        // Counts of channels, movies, series and categories, in that order. Several tests expect
        // the 50 movies.
        server->setCatalogSize({30, 50, 12, 6});
        QVERIFY(server->listen());
        nam = std::make_unique<CountingNam>();
        session = std::make_unique<XtreamSession>(nam.get(), "Lumora/test", &clock);
        // First the longest time without data, then the longest time for a whole transfer, both in
        // milliseconds.
        session->setTimeouts(5000, 10000);
    }

    void cleanup()
    {
        // Torn down against the order of building: the session still points at the network
        // manager, so it has to go first.
        session.reset();
        nam.reset();
        server.reset();
    }

    // ---- HTTP outcomes ------------------------------------------------------------

    void statuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error"); // -1: the body's JSON

        const int network = int(XtreamError::network);
        const int bad = int(XtreamError::badLogin);
        // The status alone does not decide: a 404 that carries JSON counts as an answer, while the
        // same status with HTML in the next row is a network error.
        QTest::newRow("404 with JSON") << 404 << QByteArray(R"({"a":1})") << -1;
        QTest::newRow("404 with HTML") << 404 << QByteArray("<html><body>Not Found</body></html>") << network;
        QTest::newRow("401 with JSON") << 401 << QByteArray(R"([{"stream_id":1}])") << bad;
        // A 401 or 403 is a bad login even though its body is valid JSON.
        QTest::newRow("403") << 403 << QByteArray(R"({"user_info":{"auth":0}})") << bad;
        QTest::newRow("503 with JSON") << 503 << QByteArray("[]") << network;
        QTest::newRow("500") << 500 << QByteArray("oops") << network;
        // A lone scalar is a complete JSON document, so these three rows succeed; json() does not
        // ask for a list or an object.
        QTest::newRow("bare number") << 200 << QByteArray("42") << -1;
        QTest::newRow("bare string") << 200 << QByteArray(R"("ok")") << -1;
        QTest::newRow("bare null") << 200 << QByteArray("null") << -1;
        QTest::newRow("empty body") << 200 << QByteArray() << network;
        QTest::newRow("truncated JSON") << 200 << QByteArray(R"([{"stream_id":1)") << network;
    }

    // json and jsonWithProgress judge an answer alike: a 401 or a 5xx with a
    // JSON body is an error, not a catalog.
    void statuses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        fault(status, body);
        const auto plain = run(client().json({{"action", "get_vod_streams"}}));
        QCOMPARE(errorOf(plain), error);
        QList<double> reports;
        const auto streamed =
            run(client().jsonWithProgress({{"action", "get_vod_streams"}}, [&](double f) { reports << f; }));
        QCOMPARE(errorOf(streamed), error);
        if (error == -1) {
            // Both answers are compared in serialised form with the same body parsed directly, so
            // the two download paths must yield the same document.
            const auto expected = JsonDoc::parse(body);
            QCOMPARE(simdjson::to_string(plain->root()), simdjson::to_string(expected->root()));
            QCOMPARE(simdjson::to_string(streamed->root()), simdjson::to_string(expected->root()));
        }
    }

    void transportFailures()
    {
        // Refused connection.
        QTcpServer closed;
        // Listening and closing again yields a port on which nothing answers, so the connection is
        // refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString port = QString::number(closed.serverPort());
        closed.close();
        XtreamClient down{{"x", "X", "127.0.0.1", port}, {"u", "p"}, session.get()};
        QCOMPARE(errorOf(run(down.json())), int(XtreamError::network));

        // No valid address: nothing is sent.
        XtreamClient invalid{{"x", "X", "http://exa mple", ""}, {"u", "p"}, session.get()};
        // The count is compared after the call, to show that an unusable address fails before any
        // request is started.
        const int before = nam->started;
        QVERIFY(!invalid.requestURL({}));
        QCOMPARE(errorOf(run(invalid.json())), int(XtreamError::network));
        QCOMPARE(nam->started, before);

        // A body cut short.
        HttpFault cut;
        cut.cutAfter = 100;
        server->http().setFault(IptvServer::apiPath(), cut);
        QCOMPARE(errorOf(run(client().vodStreams())), int(XtreamError::network));
    }

    // A Content-Length of a terabyte must not be reserved up front.
    void lyingLength()
    {
        HttpFault lie;
        // 2 to the power of 40, that is 1'099'511'627'776 bytes.
        lie.contentLength = qint64(1) << 40;
        server->http().setFault(IptvServer::apiPath(), lie);
        QList<double> reports;
        const auto r = run(client().jsonWithProgress({{"action", "get_vod_streams"}}, [&](double f) { reports << f; }));
        QCOMPARE(errorOf(r), int(XtreamError::network)); // the body ends before the announced length

        // A length that is short of the truth reads what it announces.
        lie.contentLength = 2;
        server->http().setFault(IptvServer::apiPath(), lie);
        QCOMPARE(errorOf(run(client().json({{"action", "get_vod_streams"}}))), int(XtreamError::network));
    }

    // A list answer past the network manager's limit fails as a network
    // error while it arrives, whether its length is announced or not.
    void oversizedAnswers_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<qint64>("size"); // 0: the list as it is
        QTest::addColumn<int>("error");
        // Six times the 1 MiB that oversizedAnswers() gives its network manager.
        const qint64 big = 6 * 1024 * 1024;
        QTest::newRow("announced, past the limit") << false << big << int(XtreamError::network);
        QTest::newRow("chunked, past the limit") << true << big << int(XtreamError::network);
        // The control row: a chunked list of normal size must pass, so the failure above it comes
        // from the size and not from the chunking.
        QTest::newRow("chunked, under the limit") << true << qint64(0) << -1;
    }

    void oversizedAnswers()
    {
        QFETCH(bool, chunked);
        QFETCH(qint64, size);
        QFETCH(int, error);
        server->setChunkedLists(chunked);
        server->setOversizedLists(size);
        CappedNetworkAccessManager capped(1024 * 1024);
        // A session of its own, because the fixture's session is tied to the uncapped manager.
        XtreamSession s(&capped, "Lumora/test", &clock);
        const auto r = run(XtreamClient{serverInfo(*server), {"u", "p"}, &s}.vodStreams());
        QCOMPARE(errorOf(r), error);
        if (error == -1)
            QCOMPARE(r->size(), 50);
    }

    // An answer without a length that goes past the limit stops as it
    // arrives: the body never holds more than the limit, and the client
    // takes little more than the limit and its read-ahead from the
    // connection, even while the reader is held up (here at its first
    // progress report, until the server can send no more).
    // (The connection holds what the system's buffers take on the way.)
    void oversizedAnswerStopsWhileItStreams_data()
    {
        QTest::addColumn<qint64>("total"); // -1: twice what the client may take
        QTest::newRow("a little past the limit") << kLimit + 3000;
        QTest::newRow("far past the limit") << qint64(-1);
    }

    void oversizedAnswerStopsWhileItStreams()
    {
        QFETCH(qint64, total);
        // The amount the system may buffer on the way differs between machines, so the bounds
        // below are worked out from its setting. Without a readable value the test fails here.
        const qint64 receiveBuffer = tcpReceiveBufferMax();
        QVERIFY(receiveBuffer > 0);
        const qint64 readAhead = 1024 * 1024;
        // The body must be far larger than all that can be buffered, or the server could send it
        // whole and nothing would be shown. With a receive buffer of 6 MiB twice the sum is 14.5
        // MiB, so the 64 MiB apply; with 32 MiB the sum counts, at 66.5 MiB.
        if (total < 0)
            total = qMax(qint64(64) * 1024 * 1024, 2 * (kLimit + readAhead + receiveBuffer));
        // Declared before the manager and the session, so it is destroyed after them.
        FloodServer flood(total);
        QVERIFY(flood.port());
        CappedNetworkAccessManager capped(kLimit);
        TickingClock ticking; // every piece read is reported
        XtreamSession s(&capped, "Lumora/test", &ticking);
        // Long enough to outlast the wait inside the progress callback, so that a timeout is not
        // mistaken for the limit.
        s.setTimeouts(60'000, 120'000);
        XtreamClient c{{"f", "F", "127.0.0.1", QString::number(flood.port())}, {"u", "p"}, &s};
        QList<double> reports;
        const auto r = run(c.vodStreams([&](double f) {
            // Only the first report holds the reader up. The callback blocks the thread that runs
            // the client, while the server sends until its connection is full and one send has
            // stalled for a second.
            if (reports.isEmpty()) {
                flood.goOn();
                // Ends the wait after a minute if the server never comes to rest, so the test
                // fails instead of hanging.
                QDeadlineTimer enough(60'000);
                while (!flood.resting() && !enough.hasExpired())
                    QThread::msleep(1);
            }
            reports << f;
        }));
        QCOMPARE(errorOf(r), int(XtreamError::network));
        QVERIFY(!reports.isEmpty());
        // The body's size, as its reports give it, never passes the limit.
        const double atLimit = XtreamClient::progressFraction(kLimit, -1);
        // With an unknown length the fraction grows with the bytes received, so a bound on it is a
        // bound on the body: 262144 bytes give 1 - exp(-262144 / 2'500'000), about 0.0995. The
        // final 1.0 would break this too, so a failed download must not report it.
        for (double f : std::as_const(reports))
            QVERIFY2(f <= atLimit, qPrintable(QString::number(f)));
        // What the client read: the limit and its read-ahead, and what the
        // connection holds on the way (both sides' buffers at most).
        QVERIFY(flood.sendBuffer() > 0);
        // Uses the largest size of both buffers, so the check allows the most that can have left
        // the server without being read by the client.
        const qint64 inFlight = receiveBuffer + flood.sendBuffer();
        QVERIFY2(flood.sent() <= kLimit + readAhead + inFlight,
                 qPrintable(QStringLiteral("%1 sent, %2 in flight at most").arg(flood.sent()).arg(inFlight)));
    }

    void timeouts()
    {
        HttpFault stall;
        stall.stall = true;
        server->http().setFault(IptvServer::apiPath(), stall);

        // The other limit is set to ten minutes, so only the one under test can end the request.
        session->setTimeouts(150, 600'000); // no data for 150 ms
        QCOMPARE(errorOf(run(client().json())), int(XtreamError::network));

        session->setTimeouts(600'000, 150); // the whole transfer over 150 ms
        QCOMPARE(errorOf(run(client().jsonWithProgress({}, {}))), int(XtreamError::network));
        // A request that timed out must still finish, or it would be left running in the network
        // manager.
        QCOMPARE(nam->finished, nam->started);
    }

    // ---- the request --------------------------------------------------------------

    void requestCarriesCredentialsAsTyped()
    {
        // "+" must reach a PHP server as "+", not as a blank; "&" and "=" stay inside the value.
        server->addAccount({QString::fromUtf8("José Luis/ñ"), "a+b&c=d%20e #?"});
        const auto r = run(client(QString::fromUtf8("José Luis/ñ"), "a+b&c=d%20e #?").login());
        QVERIFY(r.ok());
        const HttpRequest req = server->http().requests(IptvServer::apiPath()).constLast();
        // The names are checked in order: the two credentials come first, and a login adds nothing
        // behind them.
        QCOMPARE(queryNames(req.rawTarget), (QStringList{"username", "password"})); // no action
        // The typed "%20" must arrive as those three characters, so its percent sign is encoded
        // itself and gives "%2520", while the real blank becomes "%20".
        QVERIFY(req.rawTarget.contains("password=a%2Bb%26c%3Dd%2520e%20%23%3F"));
        QCOMPARE(req.header("user-agent"), QByteArray("Lumora/test"));
        QCOMPARE(req.method, QByteArray("GET"));

        // No test adds this account, so the login works only if IptvServer brings it along.
        QVERIFY(run(client("tricky", "p+ss&word=1").login()).ok());

        run(client().json({{"action", "get_short_epg"}, {"stream_id", "3"}, {"limit", "4"}}));
        const HttpRequest epg = server->http().requests(IptvServer::apiPath()).constLast();
        QCOMPARE(queryNames(epg.rawTarget).mid(0, 2), (QStringList{"username", "password"}));
        // Only the number of the call's own parameters is checked, not their order.
        QCOMPARE(queryNames(epg.rawTarget).mid(2).size(), 3);
    }

    // ---- progress -----------------------------------------------------------------

    void progressFraction_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<double>("fraction");
        // Without a length the fraction is 1 - exp(-received / 2'500'000), so 2.5 MB give about
        // 0.632.
        QTest::newRow("unknown, 2.5 MB") << qint64(2'500'000) << qint64(-1) << 1.0 - std::exp(-1.0);
        // A length of 0 counts as unknown, like -1. The curve gives about 0.95001 here, just over
        // the cap of 0.95.
        QTest::newRow("unknown, cap") << qint64(7'490'000) << qint64(0) << 0.95;
        // One byte, the low end of the curve, expects about 0.0000004. A size far beyond the cap
        // is tried in progressFraction() with 100 MB.
        QTest::newRow("unknown, far past cap") << qint64(1) << qint64(-1) << 1.0 - std::exp(-1.0 / 2'500'000);
        QTest::newRow("known, half") << qint64(50) << qint64(100) << 0.5;
        // With a known length the fraction is the plain ratio, held at 0.98 even when all bytes
        // are there; 1.0 is left for the report that ends a successful call.
        QTest::newRow("known, cap") << qint64(100) << qint64(100) << 0.98;
        QTest::newRow("known, past the length") << qint64(300) << qint64(100) << 0.98;
    }

    void progressFraction()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, length);
        QFETCH(double, fraction);
        QVERIFY(qAbs(XtreamClient::progressFraction(received, length) - fraction) < 1e-4);
        QVERIFY(XtreamClient::progressFraction(100'000'000, -1) <= 0.95);
    }

    void progressReports_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<double>("cap");
        QTest::newRow("known length") << false << 0.98;
        QTest::newRow("unknown length") << true << 0.95;
    }

    void progressReports()
    {
        QFETCH(bool, chunked);
        QFETCH(double, cap);
        server->setCatalogSize({10, 12000, 10, 6}); // about 4 MB of movies
        const QByteArray body = server->catalog().vodStreams();
        // The lambda runs later, once per request, so it keeps its own copies of body and chunked.
        server->http().route(IptvServer::apiPath(), [body, chunked](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(body);
            r.chunked = chunked;
            return r;
        });
        // The body arrives in pieces, however busy the machine is: the next
        // one leaves only once the client has reported the one before.
        HttpFault pace;
        // Pieces of 256 KiB cut the body of about 4 MB into some 16 parts, enough for several
        // reports.
        pace.paceBytes = 256 * 1024;
        pace.paceMs = -1;
        server->http().setFault(IptvServer::apiPath(), pace);
        // Needed for more than the count of reports: a piece that is not reported would release
        // nothing, and the server would hold the rest of the body back.
        TickingClock ticking;
        XtreamSession s(nam.get(), "Lumora/test", &ticking);
        XtreamClient c{serverInfo(*server), {"u", "p"}, &s};

        QList<double> reports;
        const auto list = run(c.vodStreams([&](double f) {
            reports << f;
            server->http().releaseHeld();
        }));
        QVERIFY(list.ok());
        QCOMPARE(list->size(), 12000);
        QVERIFY2(reports.size() > 2, qPrintable(QString::number(reports.size())));
        QCOMPARE(reports.constLast(), 1.0);
        // Leaves out the last report, which is 1.0 and so above the cap, but still compares it
        // with the one before it.
        for (int i = 0; i + 1 < reports.size(); ++i) {
            QVERIFY(reports.at(i) > 0 && reports.at(i) <= cap);
            QVERIFY(reports.at(i) <= reports.at(i + 1));
        }
    }

    // With a clock that stands still no chunk is late enough: only the final 1.0.
    void quickBodyGetsOneReport()
    {
        QList<double> reports;
        // The fixture's clock does not move during the download, so the time between reports never
        // passes.
        QVERIFY(run(client().jsonWithProgress({{"action", "get_vod_streams"}}, [&](double f) { reports << f; })).ok());
        QCOMPARE(reports, QList<double>{1.0});
    }

    // ---- catalog requests -----------------------------------------------------------

    void catalogAnswersOfTheWrongShape_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // empty: the server's own answer
        QTest::addColumn<int>("error");       // -1: success
        QTest::addColumn<int>("count");

        const int network = int(XtreamError::network);
        // Status 0 means that no fault is set and the server answers by itself.
        QTest::newRow("the catalog") << "u" << 0 << QByteArray() << -1 << 50;
        // An empty list is a success with no items. The last two rows hold lists too, but without
        // one usable entry, and that is an error.
        QTest::newRow("genuinely empty") << "u" << 200 << QByteArray("[]") << -1 << 0;
        QTest::newRow("wrong password: auth 0 object") << "nobody" << 0 << QByteArray() << network << 0;
        QTest::newRow("expired account: 403") << "expired" << 0 << QByteArray() << int(XtreamError::badLogin) << 0;
        QTest::newRow("list of scalars") << "u" << 200 << QByteArray("[1,2]") << network << 0;
        QTest::newRow("nothing readable") << "u" << 200 << QByteArray(R"([{"name":"x"}])") << network << 0;
    }

    void catalogAnswersOfTheWrongShape()
    {
        QFETCH(QString, user);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        QFETCH(int, count);
        if (status)
            fault(status, body);
        // The accounts other than "u" log in with their own name as the password.
        const QString password = user == "u" ? "p" : user;
        const auto r = run(client(user, password).vodStreams());
        QCOMPARE(errorOf(r), error);
        if (r.ok())
            QCOMPARE(r->size(), count);
    }

    // The generated catalogs, in each server's way of writing, read whole.
    void generatedCatalog_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("PHP defaults") << "s1";
        QTest::newRow("UTF-8, escaped slashes") << "s2";
        QTest::newRow("plain, episodes as lists") << "s3";
    }

    void generatedCatalog()
    {
        QFETCH(QString, id);
        // Replaces the server from init(), so clock, account, sizes and listening are set up again
        // here, and client() is called only after that.
        server = std::make_unique<IptvServer>(id, "Generated");
        server->setClock(&clock);
        server->addAccount({"u", "p"});
        server->setCatalogSize({300, 500, 120, 14});
        QVERIFY(server->listen());
        const IptvCatalog &cat = server->catalog();
        const XtreamClient c = client();

        for (const char *action : {"get_live_categories", "get_vod_categories", "get_series_categories"}) {
            const auto cats = run(c.categories(action));
            QVERIFY(cats.ok());
            // The last catalog size holds for each of the three kinds, so every request gives 14.
            QCOMPARE(cats->size(), 14);
        }

        const auto live = run(c.liveStreams());
        QVERIFY(live.ok());
        QCOMPARE(live->size(), 300);
        int withArchive = 0;
        for (int n = 0; n < live->size(); ++n) {
            // The id is derived from the position, so this also shows that no entry was dropped or
            // moved.
            QCOMPARE(live->at(n).id, IptvCatalog::channelId(n));
            QCOMPARE(live->at(n).name, cat.channelName(live->at(n).id));
            withArchive += live->at(n).hasArchive;
        }
        // Both values must occur, or a reader that always gives the same one would pass.
        QVERIFY(withArchive > 0 && withArchive < 300);

        const auto vod = run(c.vodStreams());
        QVERIFY(vod.ok());
        QCOMPARE(vod->size(), 500);
        int withoutCategory = 0;
        for (int n = 0; n < vod->size(); ++n) {
            const VodItem &m = vod->at(n);
            QCOMPARE(m.id, IptvCatalog::movieId(n));
            QCOMPARE(m.name, cat.movieName(m.id));
            QVERIFY(!m.ext.isEmpty());
            QVERIFY(m.added > 0);
            QVERIFY(m.icon.isEmpty() || m.icon.toString().startsWith(server->baseUrl() + "/images/"));
            withoutCategory += m.categoryId.isEmpty();
        }
        // The catalog has movies without a category; they must be kept with an empty id and not
        // dropped.
        QVERIFY(withoutCategory > 0);

        const auto series = run(c.seriesList());
        QVERIFY(series.ok());
        QCOMPARE(series->size(), 120);
        for (const SeriesItem &s : *series) {
            QCOMPARE(s.name, cat.seriesName(s.id));
            QCOMPARE(s.year.toString().size(), 4);
        }

        // Short EPG: base64 titles, decoded, in the server's order.
        qint64 channel = 1;
        // Not every channel has a programme, so this looks for the first that has one. The clock
        // stands still, so the titles found here are the same ones compared below.
        while (cat.epgTitles(channel, 4, clock.nowSecs()).isEmpty())
            ++channel;
        const QList<EpgEntry> epg = run(c.shortEPG(channel));
        QStringList titles;
        for (const EpgEntry &e : epg)
            titles << e.title;
        QCOMPARE(titles, cat.epgTitles(channel, 4, clock.nowSecs()));

        const VodDetail movie = run(c.vodDetail(IptvCatalog::movieId(7)));
        QVERIFY(!movie.plot.isEmpty() && !movie.image.isEmpty() && movie.year.size() == 4);
        QVERIFY(run(c.vodDetail(42)).isEmpty()); // "info": []

        for (const qint64 sid : {qint64(1), qint64(2), qint64(5)}) {
            const SeriesDetail d = run(c.seriesDetail(sid));
            QVERIFY(!d.seasons.isEmpty());
            QCOMPARE(d.seasons.first(), qint64(1));
            for (const qint64 season : d.seasons) {
                const QList<Episode> eps = d.episodes.value(season);
                QVERIFY(eps.size() >= 3);
                // Episodes must be numbered 1, 2, 3 and so on within each season, in list order,
                // whichever way this server writes them.
                for (int i = 0; i < eps.size(); ++i)
                    QCOMPARE(eps.at(i).number, qint64(i + 1));
            }
        }
        QVERIFY(run(c.seriesDetail(100000)).isEmpty());

        // Failures of the three fetches give empty results.
        fault(503, "{}");
        // These calls return plain values without an error, so a failed request looks the same as
        // an answer with no content.
        QVERIFY(run(c.shortEPG(channel)).isEmpty());
        QVERIFY(run(c.seriesDetail(1)).isEmpty());
    }

    void headOnPlayerApi()
    {
        QNetworkReply *reply = nam->head(QNetworkRequest(QUrl(server->baseUrl() + IptvServer::apiPath())));
        // Set up before the event loop runs again, so the finished signal cannot be missed.
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }

    // ---- stream addresses -------------------------------------------------------------

    void streamAddresses_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("path"); // after the base address; empty: no address

        // A live address takes no extension from the caller: it ends in .m3u8, or in .ts from
        // liveTSURL().
        QTest::newRow("live") << "user" << "pass" << "live" << "" << "/live/user/pass/123.m3u8";
        QTest::newRow("live ts") << "user" << "pass" << "ts" << "" << "/live/user/pass/123.ts";
        // A slash in a login must be encoded, or the password would split into two path segments
        // and shift the rest.
        QTest::newRow("slash and blank") << "u" << "a/b c" << "live" << "" << "/live/u/a%2Fb%20c/123.m3u8";
        // In a path "+" is an ordinary character and stays, unlike in the query of a request,
        // where it is sent as %2B.
        QTest::newRow("plus in user") << "a+b" << "p" << "live" << "" << "/live/a+b/p/123.m3u8";
        QTest::newRow("query and fragment marks") << "u" << "x;y?z#" << "live" << "" << "/live/u/x%3By%3Fz%23/123.m3u8";
        QTest::newRow("kept characters") << "u" << "-._~!$&'()*+,:=@" << "live" << ""
                                         << "/live/u/-._~!$&'()*+,:=@/123.m3u8";
        // The percent sign is encoded itself, so a server that decodes once gets back the password
        // as typed.
        QTest::newRow("percent") << "u" << "100%" << "live" << "" << "/live/u/100%25/123.m3u8";
        QTest::newRow("non-ASCII") << QString::fromUtf8("ñ") << "p" << "live" << "" << "/live/%C3%B1/p/123.m3u8";
        QTest::newRow("movie mkv") << "u" << "p" << "movie" << "mkv" << "/movie/u/p/123.mkv";
        QTest::newRow("movie upper case") << "u" << "p" << "movie" << "MP4" << "/movie/u/p/123.MP4";
        QTest::newRow("extension with a query") << "u" << "p" << "movie" << "mp4?x" << "/movie/u/p/123.mp4%3Fx";
        // The slashes are encoded, so the extension remains part of the last segment and the dots
        // cannot lead to another directory.
        QTest::newRow("extension climbing out") << "u" << "p" << "movie" << "mp4/../../x"
                                                << "/movie/u/p/123.mp4%2F..%2F..%2Fx";
        QTest::newRow("extension with a blank") << "u" << "p" << "episode" << "m p4" << "/series/u/p/123.m%20p4";
        QTest::newRow("episode") << "u" << "p/q" << "episode" << "mp4" << "/series/u/p%2Fq/123.mp4";
    }

    void streamAddresses()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, kind);
        QFETCH(QString, ext);
        QFETCH(QString, path);
        // Building an address sends nothing, so these tests pass no session.
        const XtreamClient c{{"s", "S", "example.com", "8080"}, {user, password}, nullptr};
        std::optional<QUrl> url;
        if (kind == "live")
            url = c.liveURL(123);
        else if (kind == "ts")
            url = c.liveTSURL(123);
        else if (kind == "movie")
            url = c.movieURL(123, ext);
        else
            url = c.episodeURL(123, ext);
        QVERIFY(url);
        // Compares the encoded form, because a decoded one could hide whether a slash or percent
        // sign was escaped.
        QCOMPARE(QString::fromLatin1(url->toEncoded()), "http://example.com:8080" + path);
        // A player asking for it sends exactly that path.
        QCOMPARE(QString::fromLatin1(url->toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)), path);
    }

    void noAddressWithoutAValidBase()
    {
        // The blank in the host name makes the base address invalid, so the result must be empty
        // and not a broken address.
        const XtreamClient c{{"s", "S", "http://exa mple", ""}, {"u", "p"}, nullptr};
        QVERIFY(!c.liveURL(1));
        QVERIFY(!c.movieURL(1, "mp4"));
    }
};

// Runs the tests under a QCoreApplication: the network classes need an event loop but no display.
// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestXtreamClient)
#include "tst_xtreamclient.moc"
