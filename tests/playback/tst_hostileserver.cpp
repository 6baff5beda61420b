// What a careless or hostile server can do to the real engines: playlists
// that name local files, answers that hold or refuse, and how often a player
// asks it again.
#include "playercontroller.h"
#include "openwatch.h"
#include "realfixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush();
}

HttpResponse playlist(const QByteArray &body)
{
    HttpResponse r{200, "application/vnd.apple.mpegurl", body};
    r.acceptRanges = false;
    return r;
}

} // namespace

class TestHostileServer : public QObject
{
    Q_OBJECT
    StderrCapture m_stderr;
    std::unique_ptr<RealFixture> m_fx;
    std::unique_ptr<OperatorThread> m_op;

    void route(const QString &path, HttpServer::Handler handler)
    {
        m_op->call([&](IptvServer &s) { s.http().route(path, handler); });
    }
    qsizetype requestsOf(const QString &path)
    {
        qsizetype n = 0;
        m_op->call([&](IptvServer &s) { n = s.http().requests(path).size(); });
        return n;
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RealFixture>(RealFixture::silent(), 8000);
        m_op = std::make_unique<OperatorThread>();
        QVERIFY(m_op->listening());
    }

    void init()
    {
        m_op->call([](IptvServer &s) {
            s.http().clearFaults();
            s.http().clearRequests();
        });
    }

    // A channel's playlist names local files: as its segments, as the
    // playlist of its only variant, or as a subtitle rendition beside a
    // variant that plays. Whatever the engine chosen (the live preview plays
    // on the automatic one), no local file is opened or read, and nothing a
    // local playlist names is asked for.
    void playlistNamingLocalFilesReadsNone_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("kind");
        for (auto [name, e] : {std::pair{"GStreamer", PlayerEngine::Apple}, std::pair{"libVLC", PlayerEngine::Vlc},
                               std::pair{"Automatic", PlayerEngine::Auto}})
            for (const char *kind : {"segment", "variant", "subtitles"})
                QTest::addRow("%s %s", name, kind) << int(e) << QString::fromLatin1(kind);
    }
    void playlistNamingLocalFilesReadsNone()
    {
        QFETCH(int, engine);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString media = QStringLiteral(LUMORA_MEDIA_DIR);
        const QString base = m_op->baseUrl();
        auto local = [&](const QString &name) { return QUrl::fromLocalFile(dir.filePath(name)).toEncoded(); };
        // Real segments, so that one read would play.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("seg0.ts")), readAll(media + QStringLiteral("/hls/seg000.ts"))));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("seg1.ts")), readAll(media + QStringLiteral("/hls/seg001.ts"))));
        // Local playlists that name the server: read, they would ask for it.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("variant.m3u8")),
                          "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\n"
                              + base.toUtf8() + "/hostile/read.ts\n#EXT-X-ENDLIST\n"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("subs.m3u8")),
                          "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                          "#EXTINF:10.0,\n"
                              + base.toUtf8() + "/hostile/read.vtt\n#EXT-X-ENDLIST\n"));
        OpenWatch watch(dir.path());
        QVERIFY(watch.isValid());

        QByteArray body;
        bool plays = false; // the stream itself is the server's: it may play
        if (kind == QLatin1String("segment")) {
            body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\n"
                   + local(QStringLiteral("seg0.ts")) + "\n#EXTINF:2.0,\n" + local(QStringLiteral("seg1.ts")) + '\n';
        } else if (kind == QLatin1String("variant")) {
            body = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=640x360\n" + local(QStringLiteral("variant.m3u8"))
                   + '\n';
        } else {
            plays = true;
            const QUrl video = m_op->url(QStringLiteral("/movie/%1/%2/video.m3u8"));
            body = "#EXTM3U\n#EXT-X-VERSION:3\n"
                   "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",NAME=\"English\",LANGUAGE=\"en\",DEFAULT=YES,"
                   "AUTOSELECT=YES,URI=\""
                   + local(QStringLiteral("subs.m3u8"))
                   + "\"\n#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=640x360,"
                     "CODECS=\"avc1.64001e,mp4a.40.2\",SUBTITLES=\"subs\"\n"
                   + video.toEncoded() + '\n';
        }
        route(QStringLiteral("/hostile/channel.m3u8"), [body](const HttpRequest &) { return playlist(body); });

        QVideoSink sink;
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { frames += f.isValid(); });
        PlayItem i;
        i.url = QUrl(base + QStringLiteral("/hostile/channel.m3u8"));
        i.isLive = !plays;
        i.key = QStringLiteral("live:1");
        i.title = QStringLiteral("Test");
        PlayerController ctl(*m_fx->services, i, PlayerEngine(engine));
        ctl.setVideoSink(&sink);
        using State = PlayerController::State;
        // A load that fails has had its chance at the files; one that plays
        // has asked for its renditions within its first seconds.
        QTRY_VERIFY_WITH_TIMEOUT(ctl.state() == State::Retrying || ctl.state() == State::Failed
                                     || (ctl.state() == State::Playing && ctl.clock()->time() > 4),
                                 45000);
        ctl.stop();
        QCOMPARE(watch.uses(), 0);
        if (!plays)
            QCOMPARE(frames, 0);
        QCOMPARE(requestsOf(QStringLiteral("/hostile/read.ts")), 0);
        QCOMPARE(requestsOf(QStringLiteral("/hostile/read.vtt")), 0);
        const QByteArray printed = m_stderr.printed();
        QVERIFY2(!printed.contains(QFile::encodeName(dir.path())), printed.constData());
    }

    // A server that sends the head and the first 40,000 bytes of every live
    // segment, then holds the connection. The channel played stalls, and
    // that is a loss: it reconnects (the spinner shows). Zapping on through
    // more channels of that server leaves players that cannot stop while the
    // server holds them; each is let go after a while, its connections
    // closed, and the server's next channel, which it serves, plays.
    void stallingServerLetsItsChannelsGo_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("GStreamer") << int(PlayerEngine::Apple);
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc);
    }
    void stallingServerLetsItsChannelsGo()
    {
        QFETCH(int, engine);
        constexpr int Stalling = 4;
        auto channel = [this](int id) {
            PlayItem i;
            i.url = m_op->url(QStringLiteral("/live/%1/%2/") + QString::number(id) + QStringLiteral(".m3u8"));
            i.isLive = true;
            i.key = QStringLiteral("live:%1").arg(id);
            i.title = QStringLiteral("Test");
            return i;
        };
        auto segments = [](int id) { return QStringLiteral("/live/%1/%2/%3/").arg(RealFixture::user(), RealFixture::password()).arg(id); };
        m_op->call([&](IptvServer &s) {
            for (int id = 1; id <= Stalling; ++id)
                s.http().setFault(segments(id), HttpFault{.paceBytes = 40'000, .paceMs = -1});
        });
        auto askedFor = [&](int id) {
            bool any = false;
            m_op->call([&](IptvServer &s) {
                for (const HttpRequest &r : s.http().requests())
                    any = any || r.path.startsWith(segments(id));
            });
            return any;
        };
        auto openConnections = [&] {
            int n = 0;
            m_op->call([&](IptvServer &s) { n = s.http().openConnections(); });
            return n;
        };
        using State = PlayerController::State;
        PlayerController ctl(*m_fx->services, channel(1), PlayerEngine(engine));
        QTRY_VERIFY_WITH_TIMEOUT(askedFor(1), 20000);
        // A stall is a loss: a reconnect, not a picture standing still.
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), State::Retrying, 40000);
        for (int id = 2; id <= Stalling; ++id) {
            ctl.play(channel(id));
            QTRY_VERIFY_WITH_TIMEOUT(askedFor(id), 20000);
        }
        // The server serves its next channel: it plays, however many players
        // the server held.
        ctl.play(channel(Stalling + 1));
        QTRY_VERIFY_WITH_TIMEOUT(askedFor(Stalling + 1), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(ctl.state() == State::Playing && ctl.clock()->time() > 1, 30000);
        ctl.stop();
        // No player holds on to the server: every connection closes.
        QTRY_COMPARE_WITH_TIMEOUT(openConnections(), 0, 40000);
    }

    // A movie whose server answers its range request with 416 and the
    // request without one with an empty 200: each load asks a few times
    // before it counts as failed, and the reconnects come 2 s apart.
    void emptyAnswerAsksAFewTimes()
    {
        const QString path = QStringLiteral("/hostile/empty.mp4");
        // An empty body: a range of it cannot be had (416), the whole is nothing.
        route(path, [](const HttpRequest &) { return HttpResponse{200, "video/mp4", {}}; });
        PlayItem i;
        i.url = QUrl(m_op->baseUrl() + path);
        i.key = QStringLiteral("movies:1000001");
        i.title = QStringLiteral("Test");
        QList<qsizetype> askedByAttempt;
        PlayerController ctl(*m_fx->services, i, PlayerEngine::Vlc);
        connect(&ctl, &PlayerController::stateChanged, this, [&] {
            if (ctl.state() == PlayerController::State::Retrying && ctl.retryAttempt() > askedByAttempt.size())
                askedByAttempt << requestsOf(path);
        });
        QTRY_VERIFY_WITH_TIMEOUT(askedByAttempt.size() >= 2, 40000);
        ctl.stop();
        // Per load: the range request, and the whole three times (each ends
        // at once), however long the player takes to be stopped.
        constexpr int PerLoad = 4;
        QVERIFY2(askedByAttempt.at(0) >= 1 && askedByAttempt.at(0) <= PerLoad, QByteArray::number(askedByAttempt.at(0)));
        QVERIFY2(askedByAttempt.at(1) <= 2 * PerLoad, QByteArray::number(askedByAttempt.at(1)));
    }

    // A libVLC whose log no longer names the addresses it opens, as another
    // version may word it (the test hides the line from the guard): the
    // first load that plays shows it. libVLC is refused for the rest of the
    // process, the system player plays instead, and stderr says so once.
    void blindGuardFallsBackToSystem()
    {
        if (!qEnvironmentVariableIsSet("LUMORA_TEST_HIDE_VLC_ACCESS"))
            QSKIP("runs where libVLC's access line is hidden from the guard (see CMakeLists.txt)");
        PlayItem i;
        i.url = m_op->url(QStringLiteral("/movie/%1/%2/1000001.mp4"));
        i.key = QStringLiteral("movies:1000001");
        i.title = QStringLiteral("Test");
        using State = PlayerController::State;
        {
            PlayerController ctl(*m_fx->services, i, PlayerEngine::Vlc);
            QTRY_VERIFY_WITH_TIMEOUT(ctl.state() == State::Playing && !ctl.usingVLC() && ctl.clock()->time() > 0.5, 30000);
            QCOMPARE(ctl.retryAttempt(), 0);
            ctl.stop();
        }
        PlayerController again(*m_fx->services, i, PlayerEngine::Vlc);
        QVERIFY(!again.usingVLC());
        QTRY_COMPARE_WITH_TIMEOUT(again.state(), State::Playing, 30000);
        again.stop();
        const QByteArray printed = m_stderr.printed();
        QCOMPARE(printed.count("libVLC is not used for the rest of this session"), 1);
        for (const QString &secret : {RealFixture::user(), RealFixture::password(), m_op->baseUrl()})
            QVERIFY2(!printed.contains(secret.toUtf8()), printed.constData());
    }
};

QTEST_MAIN(TestHostileServer)
#include "tst_hostileserver.moc"
