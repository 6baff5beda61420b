#include "keychain.h"
#include "localvault.h"
#include "memorysecretstore.h"
#include "panelapi.h"
#include "playbackfixture.h"
#include "sampleoperator.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>

Q_DECLARE_METATYPE(QList<TimeRange>)

namespace {
const QString Key = QStringLiteral("TestPanelKey0123456789abcdefghijklmnopqr");

// Counts the requests made and ended: with none in flight, a beat the panel
// has not received is one that never went out.
class CountingNam : public QNetworkAccessManager
{
public:
    CountingNam()
    {
        connect(this, &QNetworkAccessManager::finished, this, [this] { ++m_ended; });
    }
    bool idle() const { return m_made == m_ended; }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++m_made;
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    int m_made = 0;
    int m_ended = 0;
};
} // namespace

// The heartbeat against the sample operator's panel, which records requests.
class TestHeartbeat : public QObject
{
    Q_OBJECT

    std::unique_ptr<SampleOperator> op;
    QTemporaryDir dir;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<LocalVault> vault;
    MemorySecretStore legacy;
    std::unique_ptr<Keychain> keychain;
    CountingNam nam;
    std::unique_ptr<PanelAPI> panel;
    std::unique_ptr<PlaybackFixture> f;

    PanelSession session() const
    {
        SavedAccount a;
        a.id = QUuid::createUuid();
        a.username = "demo";
        a.serverId = "s1";
        a.serverName = "Sample Server 1";
        return PanelSession{a, ServerInfo{"s1", "One", "127.0.0.1", QString::number(op->iptvServers()[0]->port())}};
    }
    // The `playing` objects of the heartbeats received so far, with their `net` (or null).
    QList<QPair<QJsonObject, QJsonValue>> beats() const
    {
        QList<QPair<QJsonObject, QJsonValue>> out;
        for (const HttpRequest &r : op->panel().requests(PanelEndpoints::helloPath())) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.contains("playing"))
                out.append({body.value("playing").toObject(), body.value("net")});
        }
        return out;
    }
    // Every request made so far (pings, beats) has had its answer.
    void quiet() { QTRY_VERIFY_WITH_TIMEOUT(nam.idle(), 10000); }
    // Moves time on and lets the beat's requests finish.
    void advance(double secs, int expectBeats)
    {
        f->scheduler.advanceSecs(secs);
        QTRY_COMPARE_WITH_TIMEOUT(beats().size(), expectBeats, 5000);
    }

private slots:
    void init()
    {
        SampleOperatorOptions o;
        o.panelKey = Key;
        op = std::make_unique<SampleOperator>(o);
        QVERIFY(op->start());
        prefs = std::make_unique<Prefs>(dir.filePath("panel.ini"));
        vault = std::make_unique<LocalVault>(dir.filePath("vault.dat"), "lumora-test-vlt|", "test-words",
                                             [] { return QByteArray("machine-1"); });
        keychain = std::make_unique<Keychain>(*vault, &legacy);
        AppConfig app = AppConfig::withPanelBase(op->panelBase());
        app.panelKey = Key;
        panel = std::make_unique<PanelAPI>(&nam, app, prefs.get(), keychain.get(), Clock::system());
        panel->setActive(session());
        f = std::make_unique<PlaybackFixture>(panel.get());
    }
    void cleanup()
    {
        f.reset();
        // Let a final beat still on its way finish before the panel goes.
        quiet();
        panel.reset();
        op.reset();
    }

    // An episode beats 15 s after it starts with its series as the title.
    void episodeBeat()
    {
        PlayItem item = PlaybackFixture::movie();
        item.key = "series:55";
        item.title = "Episode 5";
        item.subtitle = "Show · T2 · E5";
        auto c = f->make(item, PlayerEngine::Vlc);
        f->vlc().sendState(VlcEngine::State::Playing);
        f->vlc().sendTime(65'000, 1'500'000);
        advance(15, 1);
        const auto [playing, net] = beats().first();
        QCOMPARE(playing, QJsonObject({{"title", "Show"}, {"kind", "episode"}, {"sub", "T2 · E5 · 1:05 de 25:00"}}));
        const QJsonObject n = net.toObject();
        QCOMPARE(n.value("kbps").toInt(-9), 0);
        QCOMPARE(n.value("need").toInt(-9), 0);
        QCOMPARE(n.value("buf").toInt(-9), -1);
        QCOMPARE(n.value("cuts").toInt(-9), 0);
        QVERIFY(n.value("ping").toInt() >= 1);
        QVERIFY(n.contains("start"));
    }

    void progressLines_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sub");
        QTest::newRow("movie") << false << 3725.0 << 7200.0 << "movie" << "1:02:05 de 2:00:00";
        QTest::newRow("movie at 0") << false << 0.0 << 600.0 << "movie" << "0:00 de 10:00";
        QTest::newRow("no length") << false << 30.0 << 0.0 << "movie" << "";
        QTest::newRow("live") << true << 30.0 << 0.0 << "live" << "";
    }
    void progressLines()
    {
        QFETCH(bool, live);
        QFETCH(double, time);
        QFETCH(double, duration);
        QFETCH(QString, kind);
        QFETCH(QString, sub);
        auto c = f->make(live ? PlaybackFixture::live() : PlaybackFixture::movie(), PlayerEngine::Apple);
        f->platform().sendReady();
        f->platform().duration = duration > 0 ? duration : NAN;
        f->platform().sendTime(time);
        const QJsonObject p = c->playingObject();
        QCOMPARE(p.value("kind").toString(), kind);
        QCOMPARE(p.value("sub").toString(), sub);
    }

    // A paused item beats; one that is reconnecting does not, and its cuts wait.
    void pausedBeatsRetryingDoesNot()
    {
        auto c = f->make(PlaybackFixture::live(), PlayerEngine::Apple);
        f->platform().sendReady();
        c->togglePlay();
        QVERIFY(!c->isPlaying());
        advance(15, 1);
        f->platform().sendStall(); // a cut, and a live stall reconnects
        QCOMPARE(c->cuts(), 1);
        f->platform().sendFailed();
        f->platform().sendFailed();
        QCOMPARE(c->state(), PlayerController::State::Retrying);
        f->scheduler.advanceSecs(120); // the reloads get no answer: failed in the end
        quiet();
        QCOMPARE(beats().size(), 1);
        c->retry();
        f->platform().sendReady();
        advance(120, 2);
        QCOMPARE(beats().last().second.toObject().value("cuts").toInt(), 1);
        QCOMPARE(c->cuts(), 0);
    }

    // A zap restarts the loop: the next beat comes 15 s after it.
    void zapRestartsLoop()
    {
        auto c = f->make(PlaybackFixture::live(), PlayerEngine::Apple);
        f->platform().sendReady();
        advance(15, 1);
        f->scheduler.advanceSecs(100);
        c->play(PlaybackFixture::live());
        f->platform().sendReady();
        f->scheduler.advanceSecs(14);
        quiet();
        QCOMPARE(beats().size(), 1);
        advance(1, 2);
    }

    // Closing sends one final beat with an empty title and no net, even when
    // the item never started; a second stop sends nothing more.
    void finalBeat_data()
    {
        QTest::addColumn<bool>("destroyOnly");
        QTest::newRow("stop twice") << false;
        QTest::newRow("destroyed without stop") << true;
    }
    void finalBeat()
    {
        QFETCH(bool, destroyOnly);
        auto c = f->make(PlaybackFixture::movie(), PlayerEngine::Apple);
        if (destroyOnly) {
            c.reset();
        } else {
            c->stop();
            c->stop();
        }
        QTRY_COMPARE_WITH_TIMEOUT(beats().size(), 1, 5000);
        QCOMPARE(beats().first().first, QJsonObject({{"title", ""}}));
        QVERIFY(beats().first().second.isUndefined());
        f->scheduler.advanceSecs(600);
        quiet();
        QCOMPARE(beats().size(), 1);
    }

    // Nothing goes out while no account is signed in.
    void noSessionNoBeat()
    {
        panel->setActive(std::nullopt);
        auto c = f->make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f->platform().sendReady();
        f->scheduler.advanceSecs(15);
        c->stop();
        quiet();
        QCOMPARE(beats().size(), 0);
    }

    // The start-up time runs from the first load to the first playing, across reconnects.
    void startTime()
    {
        auto c = f->make(PlaybackFixture::live(), PlayerEngine::Vlc);
        f->clock.advanceSecs(0.25);
        f->vlc().sendState(VlcEngine::State::Error);
        f->scheduler.advanceSecs(2);
        f->vlc().sendState(VlcEngine::State::Playing);
        QCOMPARE(c->startMs(), 2250);
    }

    void bufferedAhead_data()
    {
        QTest::addColumn<QList<TimeRange>>("ranges");
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("buf");
        QTest::newRow("2.3 s before the end") << QList<TimeRange>{{0, 10}} << 7.7 << 2;
        QTest::newRow("0.3 s before a range") << QList<TimeRange>{{0, 5}, {20, 10}} << 19.7 << 10;
        QTest::newRow("outside every range") << QList<TimeRange>{{0, 5}} << 9.0 << 0;
        QTest::newRow("no range") << QList<TimeRange>{} << 3.0 << -1;
    }
    void bufferedAhead()
    {
        QFETCH(QList<TimeRange>, ranges);
        QFETCH(double, t);
        QFETCH(int, buf);
        QCOMPARE(PlayerController::bufferedAhead(ranges, t), buf);
    }

    // The platform player's network figures.
    void platformNet()
    {
        auto c = f->make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f->platform().sendReady();
        PlatformNetStats s;
        s.hasLogEvent = true;
        s.observedBitrate = 5'432'100;
        s.averageVideoBitrate = NAN;
        s.indicatedBitrate = 900; // below 1 kbit/s: the next figure counts
        s.bytesTransferred = 1'000'000;
        s.watchedSecs = 8;
        s.loadedRanges = {{0, 30}};
        f->platform().stats = s;
        f->platform().time = 10;
        advance(15, 1);
        const QJsonObject n = beats().first().second.toObject();
        QCOMPARE(n.value("kbps").toInt(), 5432);
        QCOMPARE(n.value("need").toInt(), 1000);
        QCOMPARE(n.value("buf").toInt(), 20);
    }
};

QTEST_GUILESS_MAIN(TestHeartbeat)
#include "tst_heartbeat.moc"
