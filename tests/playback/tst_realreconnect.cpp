// Losses over the real engines: the operator's server goes away under a
// playing stream, and the player reconnects, gives up or recovers.
#include "playercontroller.h"
#include "realfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>

namespace {

// Short enough to keep the test quick, long enough for a load on a busy machine.
constexpr qint64 LoadBoundMs = 6000;
constexpr int PlayMs = 60000;
// Five reconnects 2 s apart, each bounded.
constexpr int GiveUpMs = 5 * (2000 + int(LoadBoundMs)) + 20000;
// A bound no load reaches in a test.
constexpr qint64 OutOfReachMs = 3'600'000;

const char *const LivePath = "/live/%1/%2/1.m3u8";

// The operator's wall clock, moved by a shift the test chooses.
class ShiftedClock : public Clock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch() + shift; }
    std::atomic<qint64> shift{0};
};
const char *const MoviePath = "/movie/%1/%2/1000001.mp4";

} // namespace

class TestRealReconnect : public QObject
{
    Q_OBJECT
    std::unique_ptr<RealFixture> m_fx;
    std::unique_ptr<OperatorThread> m_op;
    ShiftedClock m_liveClock;

    void goDown() { m_op->call([](IptvServer &s) { s.http().goDown(); }); }
    bool comeBack()
    {
        bool up = false;
        m_op->call([&up](IptvServer &s) { up = s.http().comeBack(); });
        return up;
    }

    PlayItem item(bool live) const
    {
        PlayItem i;
        i.url = m_op->url(QLatin1String(live ? LivePath : MoviePath));
        i.isLive = live;
        i.key = live ? QStringLiteral("live:1") : QStringLiteral("movies:1000001");
        i.title = QStringLiteral("Test");
        return i;
    }

    // Starts playing; a movie comes at about twice its rate, so the server
    // going away cuts it in the middle.
    std::unique_ptr<PlayerController> start(bool live, PlayerEngine engine)
    {
        if (live)
            afterLoopPoint();
        if (!live) {
            const QString path = QString::fromLatin1(MoviePath).arg(RealFixture::user(), RealFixture::password());
            m_op->call([path](IptvServer &s) { s.http().setFault(path, HttpFault{.paceBytes = 13'000, .paceMs = 100}); });
        }
        return std::make_unique<PlayerController>(*m_fx->services, item(live), engine);
    }

    static qint64 liveSegments()
    {
        return QDir(QStringLiteral(LUMORA_MEDIA_DIR "/hls")).entryList({QStringLiteral("seg*.ts")}, QDir::Files).size();
    }

    // The live clip starts over every two minutes, with its time stamps (a
    // discontinuity), and from there libVLC reports a live HLS's time as 0 for
    // minutes while it plays on. A channel that a test starts is put a few
    // segments past that point, so that the time it shows is the time it has
    // played.
    void afterLoopPoint() { liveEdgeAt(5); }

    // Moves the operator's clock so that the live edge is now at the start of
    // segment `edge` of the clip (which loops); returns that segment's number.
    qint64 liveEdgeAt(qint64 edge)
    {
        const qint64 loopMs = liveSegments() * StreamMedia::kSegmentMs;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        m_liveClock.shift = ((edge * StreamMedia::kSegmentMs - now) % loopMs + loopMs) % loopMs;
        return m_liveClock.nowMs() / StreamMedia::kSegmentMs;
    }

    static void cases()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("live");
        for (auto [name, e] : {std::pair{"GStreamer", PlayerEngine::Apple}, std::pair{"libVLC", PlayerEngine::Vlc},
                               std::pair{"Automatic", PlayerEngine::Auto}}) {
            QTest::addRow("%s live HLS", name) << int(e) << true;
            if (e != PlayerEngine::Auto)
                QTest::addRow("%s movie", name) << int(e) << false;
        }
    }

    // The first position reported after the reload is past the cut, not
    // the start (a busy machine may report Playing before any position).
    static void resumedPastTheCut(PlayerController &ctl)
    {
        QTRY_VERIFY_WITH_TIMEOUT(ctl.clock()->time() > 0, PlayMs);
        QVERIFY2(ctl.clock()->time() > 7, QByteArray::number(ctl.clock()->time()));
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RealFixture>(RealFixture::silent(), LoadBoundMs);
        m_op = std::make_unique<OperatorThread>();
        QVERIFY(m_op->listening());
        m_op->call([this](IptvServer &s) { s.setClock(&m_liveClock); });
    }

    void init()
    {
        m_liveClock.shift = 0;
        QVERIFY(comeBack());
        m_op->call([](IptvServer &s) { s.http().clearFaults(); });
    }

    // A server that stays away: five attempts, then the failure card; Try
    // again once it is back plays.
    void givesUpAfterFiveAttempts_data() { cases(); }
    void givesUpAfterFiveAttempts()
    {
        QFETCH(int, engine);
        QFETCH(bool, live);
        auto ctl = start(live, PlayerEngine(engine));
        QTRY_VERIFY_WITH_TIMEOUT(ctl->clock()->time() > 8, PlayMs);
        QList<int> attempts;
        connect(ctl.get(), &PlayerController::stateChanged, this, [&] {
            if (ctl->state() == PlayerController::State::Retrying && !attempts.contains(ctl->retryAttempt()))
                attempts << ctl->retryAttempt();
        });
        goDown();
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Failed, GiveUpMs);
        QCOMPARE(attempts, (QList<int>{1, 2, 3, 4, 5}));

        QVERIFY(comeBack());
        ctl->retry();
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, PlayMs);
        if (!live) // the movie goes on where it was cut (once the engine reports a position)
            resumedPastTheCut(*ctl);
        ctl->stop();
    }

    // A channel whose server has gone (its port refuses connections): each
    // engine tells each load's failure as soon as it knows it, so the failure
    // card comes after five reconnects, without waiting for a load's bound
    // (put out of reach here).
    void refusedChannelFailsWithoutTheBound_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("GStreamer") << int(PlayerEngine::Apple);
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc);
        QTest::newRow("Automatic") << int(PlayerEngine::Auto);
    }
    void refusedChannelFailsWithoutTheBound()
    {
        QFETCH(int, engine);
        const auto services = m_fx->makeServices(OutOfReachMs);
        goDown();
        QList<int> attempts;
        PlayerController ctl(*services, item(true), PlayerEngine(engine));
        connect(&ctl, &PlayerController::stateChanged, this, [&] {
            if (ctl.state() == PlayerController::State::Retrying && !attempts.contains(ctl.retryAttempt()))
                attempts << ctl.retryAttempt();
        });
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Failed, GiveUpMs);
        QCOMPARE(attempts, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(ctl.usingVLC(), PlayerEngine(engine) != PlayerEngine::Apple);
        ctl.stop();
    }

    // An HLS movie continued on libVLC from the desktop player plays to its
    // end: the end stands (a movie at its end is not a stream that stands
    // still), and a seek back plays it again from there.
    void endedMovieSeeksBack()
    {
        PlayItem i = item(false);
        i.url = m_op->url(QStringLiteral("/movie/%1/%2/1000001.m3u8"));
        PlayerController ctl(*m_fx->services, i, PlayerEngine::Apple);
        QTRY_VERIFY_WITH_TIMEOUT(ctl.clock()->time() > 5.5, PlayMs);
        ctl.setEngine(PlayerEngine::Vlc);
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Playing, PlayMs);
        // At its end the player stands there (it has let the engine go).
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.isPlaying() && ctl.clock()->time() > 8, PlayMs);
        const double end = ctl.clock()->time();
        QVERIFY2(end > 8, QByteArray::number(end));
        // Past two of the watch's looks at a stream that does not move (it
        // looks once per bound; the first look after the end may still see
        // the progress made before it).
        bool waited = false;
        m_fx->scheduler.after(2 * LoadBoundMs + 1000, this, [&] { waited = true; });
        QTRY_VERIFY_WITH_TIMEOUT(waited, PlayMs);
        QCOMPARE(ctl.state(), PlayerController::State::Playing);
        QCOMPARE(ctl.cuts(), 0);

        QVERIFY(!ctl.isPlaying());
        ctl.seek(end - 10);
        QTRY_VERIFY_WITH_TIMEOUT(ctl.state() == PlayerController::State::Playing
                                     && ctl.vlc()->state() == VlcEngine::State::Playing,
                                 PlayMs);
        QVERIFY(ctl.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.isPlaying(), PlayMs);
        QCOMPARE(ctl.state(), PlayerController::State::Playing);
        QCOMPARE(ctl.cuts(), 0);
        ctl.stop();
    }

    // A server that comes back during the attempts: playing again without a tap.
    void recoversWhenTheServerReturns_data() { cases(); }
    void recoversWhenTheServerReturns()
    {
        QFETCH(int, engine);
        QFETCH(bool, live);
        auto ctl = start(live, PlayerEngine(engine));
        QTRY_VERIFY_WITH_TIMEOUT(ctl->clock()->time() > 8, PlayMs);
        bool failed = false;
        connect(ctl.get(), &PlayerController::stateChanged, this,
                [&] { failed = failed || ctl->state() == PlayerController::State::Failed; });
        goDown();
        QTRY_VERIFY_WITH_TIMEOUT(ctl->retryAttempt() >= 2, GiveUpMs);
        QVERIFY(comeBack());
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, GiveUpMs);
        QVERIFY(!failed);
        if (!live) // the movie goes on where it was cut (once the engine reports a position)
            resumedPastTheCut(*ctl);
        ctl->stop();
    }

    // Through the point where the live clip starts over, libVLC plays on with
    // its time at 0: the player does not take that for a stream that stands
    // still.
    void playsThroughTheLoopPoint()
    {
        QVERIFY(liveSegments() > 10);
        const qint64 loop = liveEdgeAt(liveSegments() - 2) + 2; // two segments past the edge
        PlayerController ctl(*m_fx->services, item(true), PlayerEngine::Vlc);
        bool lost = false;
        connect(&ctl, &PlayerController::stateChanged, this,
                [&] { lost = lost || ctl.state() == PlayerController::State::Retrying; });
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Playing, PlayMs);
        // Six segments past the loop point have been asked for: twelve seconds
        // of the stream, more than a load's bound.
        const QString after = QString::fromLatin1("/live/%1/%2/1/%3.ts")
                                  .arg(RealFixture::user(), RealFixture::password())
                                  .arg(loop + 6);
        auto asked = [&] {
            bool any = false;
            m_op->call([&](IptvServer &s) { any = !s.http().requests(after).isEmpty(); });
            return any;
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked(), GiveUpMs);
        QCOMPARE(ctl.state(), PlayerController::State::Playing);
        QVERIFY(!lost);
        ctl.stop();
    }

    // A live stream whose segments stop coming while libVLC plays it (the
    // server holds them back): libVLC neither ends nor fails then, and the
    // picture stands still. The player counts it as lost, and plays again once
    // the segments come.
    void standingStillReconnects()
    {
        auto ctl = start(true, PlayerEngine::Vlc);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, PlayMs);
        // Every segment from the live edge on, for two minutes of the window.
        const qint64 edge = m_liveClock.nowMs() / StreamMedia::kSegmentMs;
        m_op->call([edge](IptvServer &s) {
            for (qint64 seq = edge; seq < edge + 60; ++seq)
                s.http().setFault(QString::fromLatin1("/live/%1/%2/1/%3.ts")
                                      .arg(RealFixture::user(), RealFixture::password())
                                      .arg(seq),
                                  HttpFault{.stall = true});
        });
        QTRY_VERIFY_WITH_TIMEOUT(ctl->retryAttempt() >= 1, GiveUpMs);
        m_op->call([](IptvServer &s) { s.http().clearFaults(); });
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), PlayerController::State::Playing, GiveUpMs);
        ctl->stop();
    }

    // A file that ends long before the length it states: the end comes again
    // at the same place after the reconnect, so the episode counts as
    // finished and the next one plays.
    void earlyEndTwiceFinishes_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("GStreamer") << int(PlayerEngine::Apple);
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc);
    }
    void earlyEndTwiceFinishes()
    {
        QFETCH(int, engine);
        QFile f(QStringLiteral(LUMORA_MEDIA_DIR "/episode.mp4")); // 65 s
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray half = f.readAll().left(f.size() / 2);
        m_op->call([half](IptvServer &s) {
            s.http().route(QStringLiteral("/short/episode.mp4"),
                           [half](const HttpRequest &) { return HttpResponse{200, "video/mp4", half}; });
        });
        PlayItem first;
        first.url = QUrl(m_op->baseUrl() + QStringLiteral("/short/episode.mp4"));
        first.key = QStringLiteral("series:5000077");
        first.title = QStringLiteral("Test");
        first.startAt = 24;
        PlayItem second = item(false);
        second.key = QStringLiteral("series:5000078");
        first.next = [second] { return std::optional<PlayItem>(second); };
        PlayerController ctl(*m_fx->services, first, PlayerEngine(engine));
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Playing, PlayMs);
        QTRY_COMPARE_WITH_TIMEOUT(ctl.item().id, second.id, GiveUpMs);
        QVERIFY(!m_fx->library.progress().contains(first.key)); // saved as finished
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Playing, PlayMs);
        ctl.stop();
    }
};

QTEST_MAIN(TestRealReconnect)
#include "tst_realreconnect.moc"
