// Losses over the real engines: the operator's server goes away under a
// playing stream, and the player reconnects, gives up or recovers.
#include "playercontroller.h"
#include "realfixture.h"

#include <QFile>
#include <QTest>

namespace {

// Short enough to keep the test quick, long enough for a load on a busy machine.
constexpr qint64 LoadBoundMs = 6000;
constexpr int PlayMs = 60000;
// Five reconnects 2 s apart, each bounded.
constexpr int GiveUpMs = 5 * (2000 + int(LoadBoundMs)) + 20000;

const char *const LivePath = "/live/%1/%2/1.m3u8";
const char *const MoviePath = "/movie/%1/%2/1000001.mp4";

} // namespace

class TestRealReconnect : public QObject
{
    Q_OBJECT
    std::unique_ptr<RealFixture> m_fx;
    std::unique_ptr<OperatorThread> m_op;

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
        if (!live) {
            const QString path = QString::fromLatin1(MoviePath).arg(RealFixture::user(), RealFixture::password());
            m_op->call([path](IptvServer &s) { s.http().setFault(path, HttpFault{.paceBytes = 13'000, .paceMs = 100}); });
        }
        return std::make_unique<PlayerController>(*m_fx->services, item(live), engine);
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
    }

    void init()
    {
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
