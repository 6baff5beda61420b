// The player controller over the real engines, against the loopback
// operator: what a user sees on either engine.
#include "pitch.h"
#include "playercontroller.h"
#include "openwatch.h"
#include "realfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// Refuses seccomp() to the whole process from now on, its threads included,
// as some containers' policies do: no thread can bar itself from anything.
bool refuseSeccomp()
{
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_seccomp, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(std::size(program)), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &prog) == 0;
}

// What libVLC's side prints, once, where its threads cannot be barred from opening files.
constexpr char kBarRefused[] = "cannot be barred from opening files";

class TestRealPlayback : public QObject
{
    Q_OBJECT
    PitchMeter m_pitch;
    StderrCapture m_stderr;
    std::unique_ptr<RealFixture> m_fx;
    // Set by the run that plays where the system refuses seccomp (see CMakeLists.txt).
    const bool m_seccompRefused = qEnvironmentVariableIsSet("LUMORA_TEST_REFUSE_SECCOMP");

    QUrl url(const QString &path) const { return m_fx->url(path); }

    PlayItem item(const QString &path, bool live, const QString &key)
    {
        PlayItem i;
        i.url = url(path);
        i.isLive = live;
        i.key = key;
        i.title = QStringLiteral("Test");
        return i;
    }

    std::unique_ptr<PlayerController> play(const PlayItem &i)
    {
        QFETCH(int, engine);
        auto ctl = std::make_unique<PlayerController>(*m_fx->services, i, PlayerEngine(engine));
        return ctl;
    }

    // The sample movie (40 s, `ext` its container) played to its end on the
    // row's engine; null when it did not get there.
    std::unique_ptr<PlayerController> playedToTheEnd(const char *ext)
    {
        PlayItem i = item(QStringLiteral("/movie/%1/%2/1000001.") + QLatin1String(ext), false, QStringLiteral("movies:1000001"));
        i.startAt = 36;
        auto ctl = play(i);
        const bool ended = QTest::qWaitFor([&] { return ctl->state() == PlayerController::State::Playing; }, 10000)
                           && QTest::qWaitFor([&] { return !ctl->isPlaying(); }, 15000);
        return ended ? std::move(ctl) : nullptr;
    }

    static void engines()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("GStreamer") << int(PlayerEngine::Apple);
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc);
    }

private slots:
    void initTestCase()
    {
        if (m_seccompRefused)
            QVERIFY(refuseSeccomp());
        m_fx = std::make_unique<RealFixture>([this](const qint16 *s, int n, int c, int r) { m_pitch.feed(s, n, c, r); });
        QVERIFY(m_fx->listening);
        m_fx->server.setRequireAppAgent(true);
    }

    void cleanupTestCase()
    {
        m_fx.reset();
        QVERIFY2(!m_stderr.release().contains(RealFixture::password().toUtf8()), "the password was printed");
    }

    void init()
    {
        m_fx->server.http().clearRequests();
        m_fx->server.http().clearFaults();
        m_pitch.reset();
        // Track languages chosen by a case before do not carry over.
        m_fx->prefs.remove(QLatin1String(PlayerController::AudioLangKey));
        m_fx->prefs.remove(QLatin1String(PlayerController::SubLangKey));
    }

    void streamsPlay_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QSize>("size");
        const QSize sd(640, 360);
        const QString hd = QStringLiteral("/movie/%1/%2/") + QString::number(IptvCatalog::hdMovieId()) + ".mp4";
        for (auto [name, e] : {std::pair{"GStreamer", PlayerEngine::Apple}, std::pair{"libVLC", PlayerEngine::Vlc}}) {
            QTest::addRow("%s live HLS", name) << int(e) << "/live/%1/%2/1.m3u8" << true << sd;
            QTest::addRow("%s live TS", name) << int(e) << "/live/%1/%2/1.ts" << true << sd;
            QTest::addRow("%s MP4", name) << int(e) << "/movie/%1/%2/1000001.mp4" << false << sd;
            QTest::addRow("%s 1080p movie", name) << int(e) << hd << false << QSize(1920, 1080);
        }
    }
    void streamsPlay()
    {
        QFETCH(QString, path);
        QFETCH(bool, live);
        QFETCH(QSize, size);
        QVideoSink sink;
        QVideoFrame frame;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { frame = f; });
        auto ctl = play(item(path, live, live ? QStringLiteral("live:1") : QStringLiteral("movies:1000001")));
        ctl->setVideoSink(&sink);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(frame.isValid(), 5000);
        QCOMPARE(frame.size(), size);
        ctl->stop();
        // The operator refuses any other agent: every request carried ours.
        for (const HttpRequest &r : m_fx->server.http().requests())
            QVERIFY2(r.header("user-agent") == RealFixture::Agent, qPrintable(r.path));
    }

    void audioTracksByPitch_data() { engines(); }
    void audioTracksByPitch()
    {
        auto ctl = play(item(QStringLiteral("/movie/%1/%2/1000001.mp4"), false, QStringLiteral("movies:1000001")));
        QTRY_COMPARE_WITH_TIMEOUT(ctl->audios(), (QStringList{QStringLiteral("Español"), QStringLiteral("Inglés")}),
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_pitch.pitch() - 440) < 20, 5000);
        ctl->selectAudio(1);
        QCOMPARE(ctl->audioIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_pitch.pitch() - 880) < 20, 8000);
        ctl->stop();
    }

    void resumesWhereItStopped_data() { engines(); }
    void resumesWhereItStopped()
    {
        PlayItem i = item(QStringLiteral("/movie/%1/%2/1000001.mp4"), false, QStringLiteral("movies:1000001"));
        i.startAt = 12.5;
        auto ctl = play(i);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, 10000);
        QElapsedTimer playing;
        playing.start();
        // It plays on from there: past the start point, by no more than the time it has played
        // (a second of slack for the key frame it starts from and the clock's steps).
        QTRY_VERIFY_WITH_TIMEOUT(ctl->clock()->time() > 12.8, 10000);
        const double at = ctl->clock()->time();
        QVERIFY2(at < 12.5 + playing.elapsed() / 1000.0 + 1, QByteArray::number(at));
        ctl->stop();
    }

    void cutLiveStreamReconnects_data() { engines(); }
    void cutLiveStreamReconnects()
    {
        const QString path = QStringLiteral("/live/%1/%2/1.ts").arg(RealFixture::user(), RealFixture::password());
        m_fx->server.http().setFault(path, HttpFault{.cutAfter = 400'000, .times = 1});
        auto ctl = play(item(QStringLiteral("/live/%1/%2/1.ts"), true, QStringLiteral("live:1")));
        QList<int> attempts;
        connect(ctl.get(), &PlayerController::stateChanged, this, [&] {
            if (ctl->state() == PlayerController::State::Retrying)
                attempts << ctl->retryAttempt();
        });
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(attempts, QList<int>{1}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, 10000);
        // Once more at least (a GStreamer source may also try again by itself first).
        QVERIFY(m_fx->server.http().requests(path).size() >= 2);
        ctl->stop();
    }

    void episodeEndPlaysTheNext_data() { engines(); }
    void episodeEndPlaysTheNext()
    {
        PlayItem first = item(QStringLiteral("/series/%1/%2/5000077.mp4"), false, QStringLiteral("series:5000077"));
        first.startAt = 62;
        const PlayItem second = item(QStringLiteral("/series/%1/%2/5000078.mp4"), false, QStringLiteral("series:5000078"));
        first.next = [second] { return std::optional<PlayItem>(second); };
        auto ctl = play(first);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->item().id, second.id, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, 10000);
        ctl->stop();
    }

    // An episode sought forward again and again, faster than the engine
    // settles, past its end: it has ended, and the next one plays.
    void seeksPastTheEndPlayTheNext_data() { engines(); }
    void seeksPastTheEndPlayTheNext()
    {
        PlayItem first = item(QStringLiteral("/series/%1/%2/5000077.mp4"), false, QStringLiteral("series:5000077"));
        first.startAt = 50;
        const PlayItem second = item(QStringLiteral("/series/%1/%2/5000078.mp4"), false, QStringLiteral("series:5000078"));
        first.next = [second] { return std::optional<PlayItem>(second); };
        m_fx->library.setProgress(first.key, 30, 65); // where it was watched to before
        auto ctl = play(first);
        QTRY_VERIFY_WITH_TIMEOUT(ctl->state() == PlayerController::State::Playing && ctl->clock()->time() > 50.5, 10000);
        for (int i = 0; i < 7 && ctl->item().id == first.id; ++i) {
            ctl->seek(ctl->clock()->time() + 5);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(ctl->item().id, second.id, 10000);
        QVERIFY(!m_fx->library.positions().contains(first.key)); // saved as finished
        QTRY_VERIFY_WITH_TIMEOUT(ctl->state() == PlayerController::State::Playing && ctl->clock()->time() > 0.5, 10000);
        ctl->stop();
    }

    // Sought back again and again from the middle to before the start,
    // faster than the engine settles or each once the engine has told its
    // time: every seek goes from where the last one aimed, and it plays the
    // same episode from its start, without an end or a reconnect on the way.
    void seeksBackLandAtTheStart_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("paced");
        for (auto [name, e] : {std::pair{"GStreamer", PlayerEngine::Apple}, std::pair{"libVLC", PlayerEngine::Vlc}}) {
            QTest::addRow("%s, at once", name) << int(e) << false;
            QTest::addRow("%s, each answered", name) << int(e) << true;
        }
    }
    void seeksBackLandAtTheStart()
    {
        QFETCH(bool, paced);
        PlayItem first = item(QStringLiteral("/series/%1/%2/5000077.mp4"), false, QStringLiteral("series:5000077"));
        first.startAt = 33;
        bool nextAsked = false;
        first.next = [&nextAsked] {
            nextAsked = true;
            return std::optional<PlayItem>();
        };
        auto ctl = play(first);
        QTRY_VERIFY_WITH_TIMEOUT(ctl->state() == PlayerController::State::Playing && ctl->clock()->time() > 33.5, 10000);
        bool interrupted = false;
        connect(ctl.get(), &PlayerController::stateChanged, this,
                [&] { interrupted = interrupted || ctl->state() != PlayerController::State::Playing; });
        for (int i = 0; i < 4; ++i) {
            const double target = qMax(0.0, ctl->clock()->time() - 10);
            ctl->seek(target);
            bool told = false;
            const auto report = connect(ctl->clock(), &PlaybackClock::timeChanged, this, [&] { told = true; });
            QCoreApplication::processEvents();
            // (At 0 the engine's word may leave the clock as it is.)
            if (paced && target > 0)
                QTRY_VERIFY_WITH_TIMEOUT(told, 5000);
            disconnect(report);
            if (!paced || target == 0)
                continue;
            QVERIFY2(qAbs(ctl->clock()->time() - target) < 2,
                     qPrintable(QStringLiteral("%1 after a seek to %2").arg(ctl->clock()->time()).arg(target)));
        }
        // It plays on from the start: two seconds of it, in order.
        QTRY_VERIFY_WITH_TIMEOUT(ctl->clock()->time() > 2, 10000);
        QVERIFY2(ctl->clock()->time() < 6, QByteArray::number(ctl->clock()->time()));
        QVERIFY(ctl->isPlaying());
        QVERIFY(!interrupted);
        QVERIFY(!nextAsked);
        QCOMPARE(ctl->item().id, first.id);
        ctl->stop();
    }

    // Play on a movie that has played to its end starts it again from the
    // beginning; at the end the button offers Play.
    void playAfterTheEndStartsAgain_data() { engines(); }
    void playAfterTheEndStartsAgain()
    {
        auto ctl = playedToTheEnd("mp4");
        QVERIFY(ctl);
        QVERIFY(ctl->clock()->time() > 38);
        QCOMPARE(ctl->state(), PlayerController::State::Playing);
        ctl->togglePlay();
        QVERIFY(ctl->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(ctl->state() == PlayerController::State::Playing && ctl->clock()->time() > 1, 10000);
        QVERIFY2(ctl->clock()->time() < 6, QByteArray::number(ctl->clock()->time()));
        QVERIFY(ctl->isPlaying());
        ctl->stop();
    }

    // Tracks chosen at the end, while nothing plays, are the ones heard and
    // shown once a seek back plays the movie again.
    void choicesAtTheEndComeBack_data() { engines(); }
    void choicesAtTheEndComeBack()
    {
        QFETCH(int, engine);
        auto ctl = playedToTheEnd("mkv");
        QVERIFY(ctl);
        QCOMPARE(ctl->audios().size(), 2);
        QVERIFY(!ctl->subs().isEmpty());
        ctl->selectAudio(1);
        ctl->selectSub(0);
        ctl->seek(20);
        QTRY_VERIFY_WITH_TIMEOUT(ctl->state() == PlayerController::State::Playing && ctl->clock()->time() > 20.5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->subIndex(), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->audioIndex(), 1, 5000);
        m_pitch.reset();
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_pitch.pitch() - 880) < 20, 8000);
        if (PlayerEngine(engine) == PlayerEngine::Vlc) // it draws the cues into the picture itself
            QCOMPARE(ctl->vlc()->subtitleTrack(), ctl->vlc()->subtitleTracks().value(1).id);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!ctl->cue().isEmpty(), 5000);
        QCOMPARE(ctl->subIndex(), 0);
        QCOMPARE(ctl->audioIndex(), 1);
        ctl->stop();
    }

    // A movie at its end whose server has gone: a seek back is a load that
    // fails, so the player reconnects (not the end of the movie once more),
    // and plays from there once the server is back.
    void restartAfterTheEndReconnects_data() { engines(); }
    void restartAfterTheEndReconnects()
    {
        auto ctl = playedToTheEnd("mp4");
        QVERIFY(ctl);
        m_fx->server.http().goDown();
        ctl->seek(20);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Retrying, 20000);
        QVERIFY(m_fx->server.http().comeBack());
        QTRY_VERIFY_WITH_TIMEOUT(ctl->state() == PlayerController::State::Playing && ctl->clock()->time() > 20.5, 30000);
        QVERIFY2(ctl->clock()->time() < 30, QByteArray::number(ctl->clock()->time()));
        ctl->stop();
    }

    // A hostile server sends the player to a local file, at once or after a
    // hop, or to a descriptor the process holds on it (fd:), or to its path
    // by the stream: access: the stream stays on http and https, so the file
    // is never opened or read, nothing of it plays, and each load that is sent
    // there counts as one failed load. The same after the desktop player has
    // played in the process, and on the automatic engine, which falls back to
    // libVLC. Run once more where the system refuses libVLC's threads their
    // bar on opening files: nothing changes but one line on stderr, with no
    // address in it.
    void redirectToFileIsRefused_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("desktopFirst");
        for (auto [name, e] : {std::pair{"GStreamer", PlayerEngine::Apple}, std::pair{"libVLC", PlayerEngine::Vlc},
                               std::pair{"automatic", PlayerEngine::Auto}}) {
            QTest::addRow("%s redirect", name) << int(e) << "/hostile/file.mp4" << false;
            QTest::addRow("%s second hop", name) << int(e) << "/hostile/hop.mp4" << false;
            QTest::addRow("%s descriptor", name) << int(e) << "/hostile/fd.mp4" << false;
            QTest::addRow("%s stream access", name) << int(e) << "/hostile/stream.mp4" << false;
        }
        QTest::newRow("libVLC redirect after the desktop player") << int(PlayerEngine::Vlc) << "/hostile/file.mp4" << true;
    }
    void redirectToFileIsRefused()
    {
        QFETCH(int, engine);
        QFETCH(QString, path);
        QFETCH(bool, desktopFirst);
        if (desktopFirst) {
            PlayerController before(*m_fx->services, item(QStringLiteral("/movie/%1/%2/1000001.mp4"), false,
                                                          QStringLiteral("movies:1000001")), PlayerEngine::Apple);
            QTRY_COMPARE_WITH_TIMEOUT(before.state(), PlayerController::State::Playing, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(before.clock()->time() > 0.5, 10000);
            before.stop();
        }
        // A playlist of the server's own: read by libVLC, it would ask for it.
        QTemporaryDir dir;
        QFile local(dir.filePath(QStringLiteral("local.m3u")));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write("#EXTM3U\n#EXTINF:1,local\n" + m_fx->server.baseUrl().toUtf8() + "/hostile/read.ts\n");
        local.close();
        const QByteArray localName = QFile::encodeName(local.fileName());
        const int held = ::open(localName.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto closeHeld = qScopeGuard([held] { ::close(held); });
        OpenWatch watch(local.fileName());
        QVERIFY(watch.isValid());
        const QByteArray file = QUrl::fromLocalFile(local.fileName()).toEncoded();
        auto redirect = [](const QByteArray &to) {
            return [to](const HttpRequest &) {
                HttpResponse r{302, "text/plain", {}};
                r.headers.append({"Location", to});
                return r;
            };
        };
        m_fx->server.http().route(QStringLiteral("/hostile/file.mp4"), redirect(file));
        m_fx->server.http().route(QStringLiteral("/hostile/hop.mp4"),
                                  redirect(m_fx->server.baseUrl().toUtf8() + "/hostile/file.mp4"));
        m_fx->server.http().route(QStringLiteral("/hostile/fd.mp4"), redirect("fd://" + QByteArray::number(held)));
        m_fx->server.http().route(QStringLiteral("/hostile/stream.mp4"), redirect("stream://" + localName));
        QVideoSink sink;
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { frames += f.isValid(); });
        bool played = false;
        // Each reconnect attempt, with the loads the server had seen by then.
        QList<QPair<int, qsizetype>> attempts;
        PlayItem i;
        i.url = QUrl(m_fx->server.baseUrl() + path);
        i.key = QStringLiteral("movies:1000001");
        i.title = QStringLiteral("Test");
        PlayerController ctl(*m_fx->services, i, PlayerEngine(engine));
        connect(&ctl, &PlayerController::stateChanged, this, [&] {
            played = played || ctl.state() == PlayerController::State::Playing;
            if (ctl.state() == PlayerController::State::Retrying)
                attempts << qMakePair(ctl.retryAttempt(), m_fx->server.http().requests(path).size());
        });
        ctl.setVideoSink(&sink);
        // The load fails, and so does the reconnect 2 s later: the second
        // attempt comes from a second load, not from more news of the first.
        QTRY_VERIFY_WITH_TIMEOUT(attempts.size() >= 2, 30000);
        QCOMPARE(attempts.at(0).first, 1);
        QCOMPARE(attempts.at(1).first, 2);
        QVERIFY2(attempts.at(1).second >= 2, QByteArray::number(attempts.at(1).second));
        QVERIFY(!played);
        QCOMPARE(frames, 0);
        ctl.stop();
        QCOMPARE(watch.uses(), 0);
        QVERIFY(m_fx->server.http().requests(QStringLiteral("/hostile/read.ts")).isEmpty());

        const QByteArray printed = m_stderr.printed();
        for (const QByteArray &address : {QByteArray("file://"), QByteArray("fd://"), QByteArray("stream://"), localName})
            QVERIFY2(!printed.contains(address), printed.constData());
        const qsizetype told = printed.count(kBarRefused);
        if (!m_seccompRefused)
            QCOMPARE(told, 0);
        else if (PlayerEngine(engine) != PlayerEngine::Apple)
            QCOMPARE(told, 1);
        else
            QVERIFY(told <= 1);
    }

    // The sample movie has a full and a forced English subtitle track. The
    // desktop player keeps the full one only; libVLC lists both, apart. The
    // names follow the interface's language (Spanish here).
    void forcedSubtitleTrack_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QStringList>("subs");
        QTest::newRow("GStreamer") << int(PlayerEngine::Apple) << QStringList{QStringLiteral("Inglés")};
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc) << QStringList{QStringLiteral("Inglés"), QStringLiteral("Inglés 2")};
    }
    void forcedSubtitleTrack()
    {
        QFETCH(QStringList, subs);
        auto ctl = play(item(QStringLiteral("/movie/%1/%2/1000001.mkv"), false, QStringLiteral("movies:1000001")));
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->subs(), subs, 10000);
        ctl->stop();
    }

    // A WebVTT rendition of an HLS movie does not reach the desktop player:
    // the offer to continue in libVLC appears, and there it is listed. A
    // movie whose subtitles the desktop player shows gets no offer.
    void subtitleRenditionOffersLibVlc()
    {
        PlayerController hls(*m_fx->services, item(QStringLiteral("/movie/%1/%2/1000001.m3u8"), false,
                                                   QStringLiteral("movies:1000001")), PlayerEngine::Apple);
        QTRY_COMPARE_WITH_TIMEOUT(hls.state(), PlayerController::State::Playing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(hls.moreInVLC(), 5000);
        QVERIFY(hls.subs().isEmpty());
        m_fx->server.http().clearRequests();
        hls.setEngine(PlayerEngine::Vlc);
        QTRY_COMPARE_WITH_TIMEOUT(hls.subs().size(), 1, 10000);
        // libVLC fetches the rendition itself.
        const QString base = QStringLiteral("/movie/%1/%2/").arg(RealFixture::user(), RealFixture::password());
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx->server.http().requests(base + QStringLiteral("eng.vtt")).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(hls.clock()->time() > 3, 10000);
        hls.stop();

        PlayerController mp4(*m_fx->services, item(QStringLiteral("/movie/%1/%2/1000001.mp4"), false,
                                                   QStringLiteral("movies:1000001")), PlayerEngine::Apple);
        QTRY_COMPARE_WITH_TIMEOUT(mp4.subs(), QStringList{QStringLiteral("Inglés")}, 10000);
        QVERIFY(!mp4.moreInVLC());
        mp4.stop();
    }

    // libVLC cannot resize its subtitles while it plays: a new size waits
    // for a new player, which the player screen makes when the panel closes.
    void subtitleSizeOnLibVlc()
    {
        PlayerController ctl(*m_fx->services, item(QStringLiteral("/movie/%1/%2/1000001.mp4"), false,
                                                   QStringLiteral("movies:1000001")), PlayerEngine::Vlc);
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Playing, 10000);
        ctl.setSubSize(3);
        QVERIFY(ctl.styleRebuildPending());
        ctl.setStyleRebuildPending(false);
        ctl.rebuildVLC();
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Playing, 10000);
        QVERIFY(!ctl.styleRebuildPending());
        ctl.stop();
    }

    void platformCueIsPlainText()
    {
        PlayItem i = item(QStringLiteral("/movie/%1/%2/1000001.mp4"), false, QStringLiteral("movies:1000001"));
        PlayerController ctl(*m_fx->services, i, PlayerEngine::Apple);
        QTRY_COMPARE_WITH_TIMEOUT(ctl.subs().size(), 1, 10000);
        ctl.selectSub(0);
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.cue().isEmpty(), 5000);
        // The file's cue reads "<i>Line n</i> &amp; <b>more</b>".
        QVERIFY2(ctl.cue().startsWith(QLatin1String("Line ")) && ctl.cue().endsWith(QLatin1String(" & more")),
                 qPrintable(ctl.cue()));
        ctl.stop();
    }
};

QTEST_MAIN(TestRealPlayback)
#include "tst_realplayback.moc"
