// What a careless or hostile server can do to the real engines: playlists
// that name local files, answers that hold or refuse, and how often a player
// asks it again.
#include "playercontroller.h"
#include "realfixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts the times any file in one folder is opened or read, by anyone.
class FolderWatch
{
public:
    explicit FolderWatch(const QString &dir)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }
    int uses()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                m_uses += (e->mask & (IN_OPEN | IN_ACCESS)) != 0;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return m_uses;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
    int m_uses = 0;
};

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
        FolderWatch watch(dir.path());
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
};

QTEST_MAIN(TestHostileServer)
#include "tst_hostileserver.moc"
