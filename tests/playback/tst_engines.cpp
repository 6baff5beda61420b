// Both real engines against the loopback operator: streams that open,
// pictures in the video sink, tracks told apart by pitch, plain cues, resume,
// end of stream, the user agent on every request, and nothing printed that
// carries the account's password.
#include "pitch.h"
#include "realfixture.h"

#include "clock.h"
#include "streammedia.h"
#include "vlcpicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

const QByteArray kAgent = RealFixture::Agent;

// The luma of row `y` of a YUV or the mean of a BGRX row, 0 to 255.
double rowBrightness(QVideoFrame frame, int y)
{
    if (!frame.map(QVideoFrame::ReadOnly))
        return -1;
    const uchar *row = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
    const bool rgb = frame.pixelFormat() == QVideoFrameFormat::Format_BGRX8888;
    double sum = 0;
    for (int x = 0; x < frame.width(); ++x)
        sum += rgb ? (row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2]) / 3.0 : row[x];
    frame.unmap();
    return sum / frame.width();
}

} // namespace

class TestEngines : public QObject
{
    Q_OBJECT
    StderrCapture m_stderr;
    std::unique_ptr<RealFixture> m_fx;

    QUrl url(const QString &path) const { return m_fx->url(path); }

    void checkAgents()
    {
        const QList<HttpRequest> requests = m_fx->server.http().requests();
        QVERIFY(!requests.isEmpty());
        for (const HttpRequest &r : requests)
            QVERIFY2(r.header("user-agent") == kAgent, r.path.toUtf8() + " " + r.header("user-agent"));
        m_fx->server.http().clearRequests();
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RealFixture>();
        QVERIFY(m_fx->listening);
    }

    void cleanupTestCase()
    {
        m_fx.reset();
        QVERIFY2(!m_stderr.release().contains(RealFixture::password().toUtf8()), "the password was printed");
    }

    void init() { m_fx->server.http().clearRequests(); }

    // --- GStreamer ---------------------------------------------------

    void gstPlays_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("live");
        QTest::newRow("live HLS") << "/live/%1/%2/1.m3u8" << true;
        QTest::newRow("live TS") << "/live/%1/%2/1.ts" << true;
        QTest::newRow("movie MP4") << "/movie/%1/%2/1000001.mp4" << false;
    }
    void gstPlays()
    {
        QFETCH(QString, path);
        QFETCH(bool, live);
        QVideoSink sink;
        QVideoFrame last;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { last = f; });
        const auto engine = engines().platform([](const qint16 *, int, int, int) {});
        engine->setVideoSink(&sink);
        QList<PlatformEngine::Status> statuses;
        connect(engine.get(), &PlatformEngine::statusChanged, this, [&](LoadToken, PlatformEngine::Status s) { statuses << s; });
        engine->open({url(path), kAgent, live ? 4.0 : 8.0, live});
        QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(PlatformEngine::Status::ReadyToPlay), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(last.isValid(), 5000);
        QCOMPARE(last.size(), QSize(640, 360));
        QTRY_COMPARE_WITH_TIMEOUT(engine->timeControl(), PlatformEngine::TimeControl::Playing, 5000);
        QTest::qWait(live ? 5000 : 500); // past a refresh of the live window
        checkAgents();
    }

    // The first picture shows as soon as the item is ready, before the clock
    // reaches its time: paused at once, the item still shows it.
    void gstShowsThePictureItIsReadyOn_data() { gstPlays_data(); }
    void gstShowsThePictureItIsReadyOn()
    {
        QFETCH(QString, path);
        QFETCH(bool, live);
        QVideoSink sink;
        QVideoFrame last;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { last = f; });
        const auto engine = engines().platform([](const qint16 *, int, int, int) {});
        engine->setVideoSink(&sink);
        bool ready = false;
        connect(engine.get(), &PlatformEngine::statusChanged, this,
                [&](LoadToken, PlatformEngine::Status s) { ready = ready || s == PlatformEngine::Status::ReadyToPlay; });
        engine->open({url(path), kAgent, live ? 4.0 : 8.0, live});
        engine->pause();
        QTRY_VERIFY_WITH_TIMEOUT(ready, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(last.isValid(), 5000);
        QCOMPARE(last.size(), QSize(640, 360));
        QCOMPARE(engine->timeControl(), PlatformEngine::TimeControl::Paused);
    }

    void gstAudioTracksByPitch()
    {
        PitchMeter meter;
        const auto engine = engines().platform([&](const qint16 *s, int n, int c, int r) { meter.feed(s, n, c, r); });
        bool ready = false;
        connect(engine.get(), &PlatformEngine::statusChanged, this,
                [&](LoadToken, PlatformEngine::Status s) { ready = s == PlatformEngine::Status::ReadyToPlay; });
        engine->open({url("/live/%1/%2/1.m3u8"), kAgent, 4.0, true});
        QTRY_VERIFY_WITH_TIMEOUT(ready, 10000);
        const QList<RawAudioTrack> tracks = engine->audioTracks();
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[0].languageCode, QStringLiteral("es"));
        QCOMPARE(tracks[1].languageCode, QStringLiteral("en"));
        QVERIFY(tracks[0].enabled && !tracks[1].enabled);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(meter.pitch() - 440) < 20, 5000);
        engine->setAudioTrackEnabled(1, true);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(meter.pitch() - 880) < 20, 8000);
        QVERIFY(engine->audioTracks()[1].enabled);
    }

    void gstCuesArePlainText()
    {
        const auto engine = engines().platform([](const qint16 *, int, int, int) {});
        QStringList cues;
        bool ready = false;
        connect(engine.get(), &PlatformEngine::statusChanged, this,
                [&](LoadToken, PlatformEngine::Status s) { ready = s == PlatformEngine::Status::ReadyToPlay; });
        connect(engine.get(), &PlatformEngine::legibleOutput, this, [&](LoadToken, const QStringList &s) { cues << s; });
        engine->open({url("/movie/%1/%2/1000001.mp4"), kAgent, 8.0, false});
        QTRY_VERIFY_WITH_TIMEOUT(ready, 10000);
        const auto options = engine->legibleOptions();
        QVERIFY(options && options->size() == 1);
        QCOMPARE(options->first().languageTag, QStringLiteral("en"));
        engine->selectLegible(0);
        QCOMPARE(engine->selectedLegible(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!cues.isEmpty(), 5000);
        // The file's cue reads "<i>Line n</i> &amp; <b>more</b>".
        QVERIFY2(cues.first().startsWith(QLatin1String("Line ")), qPrintable(cues.first()));
        QVERIFY(cues.first().endsWith(QLatin1String(" & more")));
        QVERIFY(!cues.first().contains(u'<'));
    }

    void gstResumesAndEnds()
    {
        const auto engine = engines().platform([](const qint16 *, int, int, int) {});
        bool ready = false, ended = false;
        connect(engine.get(), &PlatformEngine::statusChanged, this,
                [&](LoadToken, PlatformEngine::Status s) { ready = s == PlatformEngine::Status::ReadyToPlay; });
        connect(engine.get(), &PlatformEngine::playedToEnd, this, [&] { ended = true; });
        engine->open({url("/series/%1/%2/5000077.mp4"), kAgent, 8.0, false});
        QTRY_VERIFY_WITH_TIMEOUT(ready, 10000);
        QVERIFY(qAbs(engine->itemDuration() - 65) < 1);
        QElapsedTimer since;
        since.start();
        engine->seek(12.5, false);
        // It plays on from there: past the point, by no more than the time since the seek.
        QTRY_VERIFY_WITH_TIMEOUT(engine->currentTime() > 12.8, 10000);
        const double at = engine->currentTime();
        QVERIFY2(at < 12.5 + since.elapsed() / 1000.0 + 1, QByteArray::number(at));
        engine->seek(63, true);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    }

    // Sought to its end or past it, again before the pipeline has settled: it ends.
    void gstSeeksToTheEnd_data()
    {
        QTest::addColumn<QList<double>>("targets");
        QTest::newRow("to the end") << QList<double>{65};
        QTest::newRow("quickly to the end and past it") << QList<double>{60, 63, 65, 70, 65};
    }
    void gstSeeksToTheEnd()
    {
        QFETCH(QList<double>, targets);
        const auto engine = engines().platform([](const qint16 *, int, int, int) {});
        bool ready = false, ended = false;
        connect(engine.get(), &PlatformEngine::statusChanged, this,
                [&](LoadToken, PlatformEngine::Status s) { ready = s == PlatformEngine::Status::ReadyToPlay; });
        connect(engine.get(), &PlatformEngine::playedToEnd, this, [&] { ended = true; });
        engine->open({url("/series/%1/%2/5000077.mp4"), kAgent, 8.0, false}); // 65 s
        QTRY_VERIFY_WITH_TIMEOUT(ready, 10000);
        for (double target : targets) {
            engine->seek(target, true);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    }

    void gstFailsBeforeReady()
    {
        const auto engine = engines().platform();
        QList<PlatformEngine::Status> statuses;
        connect(engine.get(), &PlatformEngine::statusChanged, this, [&](LoadToken, PlatformEngine::Status s) { statuses << s; });
        engine->open({QUrl(m_fx->server.baseUrl() + "/movie/fixture/nope/1000001.mp4"), kAgent, 8.0, false});
        QTRY_COMPARE_WITH_TIMEOUT(statuses, QList<PlatformEngine::Status>{PlatformEngine::Status::Failed}, 10000);
    }

    // --- libVLC ------------------------------------------------------

    void vlcPlays_data() { gstPlays_data(); }
    void vlcPlays()
    {
        QFETCH(QString, path);
        QFETCH(bool, live);
        QVideoSink sink;
        QVideoFrame last;
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) {
            last = f;
            ++frames;
        });
        const auto engine = engines().vlc({QStringLiteral("--aout=adummy")});
        engine->setVideoSink(&sink);
        VlcMediaOptions o;
        o.networkCachingMs = live ? 1500 : 3000;
        o.userAgent = kAgent;
        engine->open(url(path), o);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Playing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(frames > 10, 5000);
        // libVLC pads the picture to 640x368: only the visible part arrives,
        // so the last row is picture, not a black band.
        QCOMPARE(last.size(), QSize(640, 360));
        QVERIFY2(rowBrightness(last, 359) > 30, QByteArray::number(rowBrightness(last, 359)));
        checkAgents();
    }

    // The live window where the clip starts over (a discontinuity): libVLC's
    // own time falls to 0 there and stays, while the pictures go on; the
    // engine's time goes on with them.
    void vlcLiveTimeGoesOnAtTheLoop()
    {
        const qint64 clip = QDir(QStringLiteral(LUMORA_MEDIA_DIR "/hls")).entryList({QStringLiteral("seg*.ts")}).size();
        QVERIFY(clip > 0);
        // The newest segment is the one after the loop: play starts a little
        // before it, and the stream has a few seconds on each side.
        ManualClock clock((clip * 1000 + 1) * StreamMedia::kSegmentMs + 500);
        m_fx->server.setClock(&clock);
        auto unset = qScopeGuard([this] { m_fx->server.setClock(nullptr); });
        QVideoSink sink;
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { frames += f.isValid(); });
        const auto engine = engines().vlc({QStringLiteral("--aout=adummy")});
        engine->setVideoSink(&sink);
        VlcMediaOptions o;
        o.networkCachingMs = 1500;
        o.userAgent = kAgent;
        engine->open(url("/live/%1/%2/1.m3u8"), o);
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 5, 15000);
        const qint64 first = engine->timeMs();
        const int from = frames;
        // Three seconds of pictures later, the loop is behind.
        QTRY_VERIFY_WITH_TIMEOUT(frames >= from + 75, 20000);
        const qint64 later = engine->timeMs();
        QVERIFY2(later - first >= 1500, qPrintable(QStringLiteral("%1 ms, then %2 ms").arg(first).arg(later)));
    }

    void vlcAudioTracksByPitch()
    {
        PitchMeter meter;
        const auto engine = engines().vlc({}, [&](const qint16 *s, int n, int c, int r) { meter.feed(s, n, c, r); });
        bool added = false;
        connect(engine.get(), &VlcEngine::trackAdded, this, [&] { added = true; });
        VlcMediaOptions o;
        o.userAgent = kAgent;
        engine->open(url("/movie/%1/%2/1000001.mp4"), o);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Playing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(added, 5000); // its event may still be on its way
        QList<VlcTrack> tracks;
        for (const VlcTrack &t : engine->audioTracks())
            if (t.id >= 0)
                tracks << t;
        QCOMPARE(tracks.size(), 2);
        QVERIFY2(tracks[0].name.contains(QLatin1String("Spanish")), qPrintable(tracks[0].name));
        QVERIFY2(tracks[1].name.contains(QLatin1String("English")), qPrintable(tracks[1].name));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(meter.pitch() - 440) < 20, 5000);
        engine->setAudioTrack(tracks[1].id);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(meter.pitch() - 880) < 20, 8000);
        QCOMPARE(engine->audioTrack(), tracks[1].id);
    }

    // The picture buffer libVLC is given: padded rows for real sizes, none
    // at all for a size a stream should not have.
    void vlcPictureLayout_data()
    {
        QTest::addColumn<bool>("i420");
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("height");
        QTest::addColumn<qulonglong>("bytes"); // 0: refused
        QTest::newRow("I420 640x360") << true << 640u << 360u << qulonglong(640 * 360 + 2 * 320 * 180);
        QTest::newRow("I420 odd size") << true << 641u << 361u << qulonglong(672 * 362 + 2 * 352 * 181);
        QTest::newRow("RV32 1920x1080") << false << 1920u << 1080u << qulonglong(1920 * 4 * 1080);
        QTest::newRow("RV32 8K") << false << 7680u << 4320u << qulonglong(7680ull * 4 * 4320);
        QTest::newRow("16384x16384") << false << 16384u << 16384u << 0ull;
        QTest::newRow("8200 wide") << true << 8200u << 16u << 0ull;
        QTest::newRow("8192 square") << false << 8192u << 8192u << 0ull;
        QTest::newRow("largest") << false << 4294967295u << 4294967295u << 0ull;
        QTest::newRow("no width") << true << 0u << 360u << 0ull;
    }
    void vlcPictureLayout()
    {
        QFETCH(bool, i420);
        QFETCH(uint, width);
        QFETCH(uint, height);
        QFETCH(qulonglong, bytes);
        const std::optional<VlcPictureLayout> layout = ::vlcPictureLayout(i420, width, height);
        QCOMPARE(layout ? layout->bytes() : 0ull, bytes);
    }

    // A stream whose pictures are too large to be taken (a little more than
    // 8K) fails to load, and the process goes on.
    void vlcRefusesHugePictures()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("huge.ts"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                      "color=c=gray:s=8000x4480:r=25:d=0.08", "-c:v", "mpeg2video", "-f", "mpegts", file});
        QVERIFY(ffmpeg.waitForFinished(120000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray huge = f.readAll();
        m_fx->server.http().route(QStringLiteral("/hostile/huge.ts"),
                                  [huge](const HttpRequest &) { return HttpResponse{200, "video/mp2t", huge}; });

        QVideoSink sink;
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &fr) { frames += fr.isValid(); });
        const auto engine = engines().vlc({QStringLiteral("--aout=adummy")});
        engine->setVideoSink(&sink);
        VlcMediaOptions o;
        o.userAgent = kAgent;
        engine->open(QUrl(m_fx->server.baseUrl() + "/hostile/huge.ts"), o);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Error, 20000);
        QCOMPARE(frames, 0);
    }

    void vlcResumesAndEnds()
    {
        const auto engine = engines().vlc({QStringLiteral("--aout=adummy")});
        VlcMediaOptions o;
        o.userAgent = kAgent;
        o.startTime = 12.5;
        engine->open(url("/series/%1/%2/5000077.mp4"), o);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Playing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(engine->timeMs() > 0, 5000);
        QVERIFY2(qAbs(engine->timeMs() - 12500) < 1000, QByteArray::number(engine->timeMs()));
        QTRY_VERIFY_WITH_TIMEOUT(engine->lengthMs() > 0, 5000);
        QVERIFY(qAbs(engine->lengthMs() - 65000) < 1000);
        engine->setTimeMs(63000);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Ended, 10000);
        // A seek at the end plays again from the new time, on the same load.
        int events = 0;
        connect(engine.get(), &VlcEngine::timeChanged, this, [&](LoadToken) { ++events; });
        engine->setTimeMs(60000);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Playing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(engine->timeMs() > 60500, 10000);
        QVERIFY(events > 0);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Ended, 10000);
        // Played again when the server has nothing more to send for it (an
        // empty answer): a load that fails, not the end of the media once more.
        const QString path = QStringLiteral("/series/%1/%2/5000077.mp4").arg(RealFixture::user(), RealFixture::password());
        m_fx->server.http().setFault(path, HttpFault{.status = 200, .body = QByteArray()});
        engine->setTimeMs(30000);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Error, 10000);
        m_fx->server.http().clearFaults();
    }

    // A load that cannot open its stream fails as soon as libVLC knows it,
    // and stays failed while the rest of its events arrive.
    void vlcFailsAtOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stops"); // libVLC stops the player by itself
        QTest::newRow("refused connection") << QString() << true;
        QTest::newRow("not found") << "/movie/fixture/nope/1000001.mp4" << true;
        // libVLC asks for it again and again, and would stay opening.
        QTest::newRow("empty answer") << "/empty/answer.mp4" << false;
    }
    void vlcFailsAtOnce()
    {
        QFETCH(QString, path);
        QFETCH(bool, stops);
        QUrl address;
        if (path.isEmpty()) {
            QTcpServer closed; // a port that was free a moment ago
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            address = QUrl(QStringLiteral("http://127.0.0.1:%1/live/fixture/fixturepw/1.m3u8").arg(closed.serverPort()));
        } else {
            address = QUrl(m_fx->server.baseUrl() + path);
        }
        // A 200 without a body (its range, asked first, is refused).
        m_fx->server.http().route(QStringLiteral("/empty/answer.mp4"),
                                  [](const HttpRequest &) { return HttpResponse{200, "video/mp4", {}}; });
        const auto engine = engines().vlc({QStringLiteral("--aout=adummy")});
        QList<VlcEngine::State> seen;
        connect(engine.get(), &VlcEngine::stateChanged, this, [&](LoadToken) { seen << engine->state(); });
        VlcMediaOptions o;
        o.userAgent = kAgent;
        o.networkCachingMs = 1500;
        engine->open(address, o);
        auto names = [&] {
            QByteArray out;
            for (VlcEngine::State s : seen)
                out += QByteArray::number(int(s)) + ' ';
            return out;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(seen.contains(VlcEngine::State::Error), names(), 10000);
        // Its stop comes after the error.
        if (stops)
            QTRY_VERIFY_WITH_TIMEOUT(seen.last() == VlcEngine::State::Error && seen.count(VlcEngine::State::Error) > 1, 10000);
        QCOMPARE(engine->state(), VlcEngine::State::Error);
        QVERIFY(!seen.contains(VlcEngine::State::Playing));
    }
};

QTEST_MAIN(TestEngines)
#include "tst_engines.moc"
