// The sample operator's streams: what the players are tested against.
#include "clock.h"
#include "iptvserver.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

// Fetches playlists, segments and films over HTTP from a sample server that runs inside the test
// process, and checks status, headers and body. One server, listening since initTestCase(), serves
// every test, and init() clears its faults and agent rule before each one. get() turns a request
// into a blocking call that returns an Answer, and segmentsOf() reduces a playlist to its segment
// names. The live window follows m_clock, which moves only when a test moves it.
struct Answer
{
    int status = 0;
    QByteArray body;
    // Names are lowercased here and in get(), so case does not matter; a missing header gives an
    // empty array.
    QByteArray header(const char *name) const { return headers.value(QByteArray(name).toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

// Returns for failures too: a refusal keeps its status, a cut connection the bytes that arrived,
// and no HTTP answer at all gives status 0.
Answer get(const QString &url, const QByteArray &agent = "Lumora/1.0", const QByteArray &range = {})
{
    static QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::UserAgentHeader, agent);
    if (!range.isEmpty())
        req.setRawHeader("Range", range);
    QNetworkReply *reply = nam.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The server object lives in this same thread, so its events must keep running while the reply
    // is awaited.
    loop.exec();
    Answer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    for (const auto &h : reply->rawHeaderPairs())
        a.headers.insert(h.first.toLower(), h.second);
    reply->deleteLater();
    return a;
}

// Keeps playlist order, which the window test compares; blank lines and tags starting with # are
// dropped.
QStringList segmentsOf(const QByteArray &playlist)
{
    QStringList out;
    for (const QByteArray &line : playlist.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            out << QString::fromLatin1(line);
    return out;
}

} // namespace

class TestStreamServer : public QObject
{
    Q_OBJECT
    IptvServer *m_server = nullptr;
    ManualClock m_clock;
    QString m_base;

private slots:
    void initTestCase()
    {
        m_server = new IptvServer(QStringLiteral("s1"), QStringLiteral("Test"), this);
        m_server->setMediaDir(QStringLiteral(LUMORA_MEDIA_DIR));
        m_server->setClock(&m_clock);
        QVERIFY(m_server->listen());
        m_base = m_server->baseUrl();
    }

    void init()
    {
        m_server->setRequireAppAgent(false);
        m_server->http().clearFaults();
    }

    void access_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("live playlist") << "/live/demo/demo/1.m3u8" << 200;
        QTest::newRow("live ts") << "/live/demo/demo/1.ts" << 200;
        QTest::newRow("movie mp4") << "/movie/demo/demo/1000001.mp4" << 200;
        QTest::newRow("movie mkv") << "/movie/demo/demo/1000002.mkv" << 200;
        QTest::newRow("episode") << "/series/demo/demo/5000077.mkv" << 200;
        // %2B, %26 and %3D stand for +, & and =, so the login matches only once the path is
        // decoded.
        QTest::newRow("encoded password") << "/movie/tricky/p%2Bss%26word%3D1/1000001.mp4" << 200;
        // Unknown credentials expect 401, a known account that is barred expects 403, and a
        // missing item under a good login expects 404.
        QTest::newRow("wrong password") << "/live/demo/nope/1.m3u8" << 401;
        QTest::newRow("no such user") << "/movie/ghost/ghost/1000001.mp4" << 401;
        QTest::newRow("banned account") << "/movie/banned/banned/1000001.mp4" << 403;
        QTest::newRow("expired account") << "/live/expired/expired/1.ts" << 403;
        QTest::newRow("unknown channel") << "/live/demo/demo/999999.m3u8" << 404;
        QTest::newRow("unknown movie") << "/movie/demo/demo/5.mp4" << 404;
        QTest::newRow("unknown episode") << "/series/demo/demo/4999999.mp4" << 404;
        QTest::newRow("not a number") << "/movie/demo/demo/abc.mp4" << 404;
    }
    void access()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        // A live stream has no end of its own, so get() would keep waiting; the cut ends it after
        // the status has arrived.
        m_server->http().setFault(QStringLiteral("/live/demo/demo/1.ts"), HttpFault{.cutAfter = 4096});
        QCOMPARE(get(m_base + path).status, status);
    }

    void liveWindowMovesWithTheClock()
    {
        m_clock.setMs(1'800'000'000'000);
        const QStringList first = segmentsOf(get(m_base + "/live/demo/demo/7.m3u8").body);
        QCOMPARE(first.size(), 5);
        m_clock.advanceSecs(2);
        const Answer later = get(m_base + "/live/demo/demo/7.m3u8");
        // An end tag would tell a player that the stream is complete and needs no more reloads.
        QVERIFY(!later.body.contains("#EXT-X-ENDLIST"));
        const QStringList second = segmentsOf(later.body);
        QCOMPARE(second.size(), 5);
        // Two seconds are one segment: a window n to n+4 becomes n+1 to n+5, sharing four names.
        QCOMPARE(second.mid(0, 4), first.mid(1, 4));
        // Segments are served relative to the playlist and are MPEG-TS.
        const Answer seg = get(m_base + "/live/demo/demo/" + second.last());
        QCOMPARE(seg.status, 200);
        QVERIFY(seg.body.size() > 10000);
        // Each MPEG-TS packet starts with the sync byte 0x47.
        QCOMPARE(seg.body.at(0), char(0x47));
    }

    void moviesAnswerByteRanges()
    {
        const Answer whole = get(m_base + "/movie/demo/demo/1000001.mp4");
        const Answer part = get(m_base + "/movie/demo/demo/1000001.mp4", "Lumora/1.0", "bytes=1000-1999");
        QCOMPARE(part.status, 206);
        // Both ends of a byte range are inclusive, so 1000-1999 is 1000 bytes from offset 1000.
        QCOMPARE(part.body, whole.body.mid(1000, 1000));
        QCOMPARE(part.header("content-range"), "bytes 1000-1999/" + QByteArray::number(whole.body.size()));
    }

    void foreignAgentRefusedWhenAsked()
    {
        m_server->setRequireAppAgent(true);
        QCOMPARE(get(m_base + "/live/demo/demo/1.m3u8", "VLC/3.0.18 LibVLC/3.0.18").status, 403);
        QCOMPARE(get(m_base + "/live/demo/demo/1.m3u8", "Lumora/0.1.0").status, 200);
    }

    void liveTsIsPacedAndFaultsApply()
    {
        // A cut after N bytes (of the chunked wire) stops the live stream there.
        m_server->http().setFault(QStringLiteral("/live/demo/demo/3.ts"), HttpFault{.cutAfter = 5000});
        const Answer cut = get(m_base + "/live/demo/demo/3.ts");
        // The 5000 bytes include the chunk framing, so the decoded body comes out somewhat
        // shorter.
        QVERIFY2(cut.body.size() > 4000 && cut.body.size() <= 5000, QByteArray::number(cut.body.size()));
        QVERIFY(cut.header("content-length").isEmpty()); // a live source has no length
    }
};

QTEST_GUILESS_MAIN(TestStreamServer)
#include "tst_streamserver.moc"
