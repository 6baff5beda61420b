#include "playbackfixture.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

QString stateOf(const PlayerController &c)
{
    switch (c.state()) {
    case PlayerController::State::Loading: return QStringLiteral("loading");
    case PlayerController::State::Playing: return QStringLiteral("playing");
    case PlayerController::State::Retrying: return QStringLiteral("retrying(%1)").arg(c.retryAttempt());
    case PlayerController::State::Failed: return QStringLiteral("failed");
    }
    return {};
}

constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

class TestPlayerController : public QObject
{
    Q_OBJECT

private slots:
    // A stream that keeps breaking: five reconnects 2 s apart, then failed;
    // further losses change nothing and the retry button starts over. A load
    // that neither plays nor fails within its bound has failed too.
    void retriesThenFails_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("silent");
        QTest::newRow("platform") << int(PlayerEngine::Apple) << false;
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc) << false;
        QTest::newRow("platform, no answer") << int(PlayerEngine::Apple) << true;
        QTest::newRow("libVLC, no answer") << int(PlayerEngine::Vlc) << true;
    }
    void retriesThenFails()
    {
        QFETCH(int, engine);
        QFETCH(bool, silent);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::live(), PlayerEngine(engine));
        auto breakOnce = [&] {
            if (silent) {
                const QString before = stateOf(*c);
                f.scheduler.advanceMs(f.services->loadBoundMs() - 1);
                QCOMPARE(stateOf(*c), before);
                f.scheduler.advanceMs(1);
            } else if (c->usingVLC())
                f.vlc().sendState(VlcEngine::State::Error);
            else
                f.platform().sendFailed();
        };
        QStringList seen;
        for (int i = 0; i < 6; ++i) {
            breakOnce();
            seen << stateOf(*c);
            f.scheduler.advanceSecs(1.9);
            QCOMPARE(stateOf(*c), seen.last()); // waits 2 s before reloading
            f.scheduler.advanceSecs(0.1);
        }
        QCOMPARE(seen, QStringList({"retrying(1)", "retrying(2)", "retrying(3)", "retrying(4)", "retrying(5)", "failed"}));
        const int opens = c->usingVLC() ? f.vlc().opens.size() : f.platform().opens.size();
        QCOMPARE(opens, 6); // the first load and five reconnects
        QCOMPARE(c->cuts(), c->usingVLC() ? 6 : 0);  // libVLC errors count, platform failures do not
        breakOnce();
        f.scheduler.advanceSecs(3);
        QCOMPARE(stateOf(*c), QStringLiteral("failed"));
        c->retry();
        QCOMPARE(stateOf(*c), QStringLiteral("loading"));
        QCOMPARE(c->retries(), 0);
        QCOMPARE(c->usingVLC() ? f.vlc().opens.size() : f.platform().opens.size(), 7);
    }

    // One load that reports its failure several times is one try: it does
    // not use up the reconnects, and no reload runs after the failure card.
    void oneLoadIsOneTry()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        for (int i = 0; i < 6; ++i)
            f.vlc().sendState(VlcEngine::State::Error);
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
        QCOMPARE(c->cuts(), 1); // one interruption
        f.scheduler.advanceSecs(2);
        QCOMPARE(f.vlc().opens.size(), 2);
        for (int attempt = 2; attempt <= 6; ++attempt) {
            f.vlc().sendState(VlcEngine::State::Error);
            f.vlc().sendState(VlcEngine::State::Error);
            f.scheduler.advanceSecs(2);
        }
        QCOMPARE(stateOf(*c), QStringLiteral("failed"));
        QCOMPARE(f.vlc().opens.size(), 6);
        f.scheduler.advanceSecs(10);
        QCOMPARE(stateOf(*c), QStringLiteral("failed"));
        QCOMPARE(f.vlc().opens.size(), 6);
    }

    // libVLC can stop moving on a stream it plays without a word (no end, no
    // error): one that reports no time for as long as a load may take is lost.
    // One that reports its time, or that the user paused, plays on.
    void vlcStandingStillIsLost_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("reports its time") << "ticks";
        QTest::newRow("paused") << "paused";
        QTest::newRow("silent") << "silent";
    }
    void vlcStandingStillIsLost()
    {
        QFETCH(QString, how);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::live(), PlayerEngine::Vlc);
        f.vlc().sendState(VlcEngine::State::Playing);
        if (how == "paused")
            c->togglePlay();
        const qint64 bound = f.services->loadBoundMs();
        for (qint64 t = 0; t < 3 * bound; t += 250) {
            if (how == "ticks")
                f.vlc().sendTime(t);
            f.scheduler.advanceMs(250);
            if (how == "silent" && t + 250 == bound - 250)
                QCOMPARE(stateOf(*c), QStringLiteral("playing"));
            if (how == "silent" && t + 250 == bound)
                break;
        }
        if (how != "silent") {
            QCOMPARE(stateOf(*c), QStringLiteral("playing"));
            QCOMPARE(c->cuts(), 0);
            QCOMPARE(f.vlc().opens.size(), 1);
            return;
        }
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
        QCOMPARE(c->cuts(), 1);
        QCOMPARE(f.vlc().current, VlcEngine::State::Stopped); // silenced at once
        f.scheduler.advanceSecs(2);
        QCOMPARE(f.vlc().opens.size(), 2);
        // Playing again, and paused then resumed: the watch starts over.
        f.vlc().sendState(VlcEngine::State::Playing);
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
        c->togglePlay();
        f.scheduler.advanceMs(2 * bound);
        c->togglePlay();
        f.scheduler.advanceMs(bound - 1);
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
        f.scheduler.advanceMs(1);
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
    }

    // On `auto` a platform failure moves to libVLC once, on the primary
    // address, keeping the reconnect count.
    void autoMovesToVlcOnce()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Auto);
        QVERIFY(!c->usingVLC());
        f.platform().sendFailedToEnd();      // a loss first
        f.scheduler.advanceSecs(2);
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
        f.platform().sendFailed();
        QVERIFY(c->usingVLC());
        QCOMPARE(c->retries(), 1);
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
        QCOMPARE(f.vlc().urls, QList<QUrl>{PlaybackFixture::movie().url});
        QVERIFY(!f.platform().item);
        QCOMPARE(c->engine(), PlayerEngine::Auto);
        // Late platform events are ignored; libVLC errors count on from 1.
        f.platform().sendStatus(PlatformEngine::Status::Failed, f.platform().lastToken);
        QCOMPARE(f.vlc().opens.size(), 1);
        f.vlc().sendState(VlcEngine::State::Error);
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(2)"));
        f.scheduler.advanceSecs(2); // the reconnect plays
        f.vlc().sendState(VlcEngine::State::Playing);
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
        QCOMPARE(c->retries(), 0);
    }

    // A live channel takes its alternate address once, on the same engine.
    void alternateAddressOnce_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("platform") << int(PlayerEngine::Apple);
        QTest::newRow("auto") << int(PlayerEngine::Auto);
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc);
    }
    void alternateAddressOnce()
    {
        QFETCH(int, engine);
        PlaybackFixture f;
        const PlayItem item = PlaybackFixture::live(true);
        auto c = f.make(item, PlayerEngine(engine));
        const bool vlc = c->usingVLC();
        auto fail = [&] {
            if (vlc)
                f.vlc().sendState(VlcEngine::State::Error);
            else
                f.platform().sendFailed();
        };
        fail();
        QVERIFY(c->usingAlt());
        QCOMPARE(c->usingVLC(), vlc);
        QCOMPARE(stateOf(*c), QStringLiteral("loading"));
        QCOMPARE(c->cuts(), 0);
        QCOMPARE(vlc ? f.vlc().urls.last() : f.platform().opens.last().url, *item.altURL);
        fail();
        if (PlayerEngine(engine) == PlayerEngine::Auto) {
            // The next remedy: libVLC on the primary address, which may take the alternate again.
            QVERIFY(c->usingVLC());
            QVERIFY(!c->usingAlt());
            QCOMPARE(f.vlc().urls.last(), item.url);
            return;
        }
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
        QCOMPARE(c->cuts(), vlc ? 1 : 0);
        f.scheduler.advanceSecs(2);
        QCOMPARE(vlc ? f.vlc().urls.last() : f.platform().opens.last().url, *item.altURL);
    }

    void setEngine_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("fallBack");   // the platform failed first
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("apple on auto playing on the platform") << 0 << false << 1 << false;
        QTest::newRow("auto on apple") << 1 << false << 0 << false;
        QTest::newRow("vlc on auto fallen back to libVLC") << 0 << true << 2 << false;
        QTest::newRow("vlc on auto") << 0 << false << 2 << true;
        QTest::newRow("apple on vlc") << 2 << false << 1 << true;
        QTest::newRow("auto on vlc") << 2 << false << 0 << true;
    }
    void setEngine()
    {
        QFETCH(int, start);
        QFETCH(bool, fallBack);
        QFETCH(int, choice);
        QFETCH(bool, reloads);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine(start));
        if (fallBack)
            f.platform().sendFailed();
        const qsizetype before = f.platform().opens.size() + f.vlc().opens.size();
        c->setEngine(PlayerEngine(choice));
        QCOMPARE(c->engine(), PlayerEngine(choice));
        QCOMPARE(f.platform().opens.size() + f.vlc().opens.size() > before, reloads);
        if (reloads)
            QCOMPARE(c->usingVLC(), choice == 2);
    }

    // Choosing apple on an auto controller disarms the fall-back: a later
    // platform failure reconnects.
    void appleChoiceDisarmsFallBack()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Auto);
        c->setEngine(PlayerEngine::Apple);
        f.platform().sendFailed();
        QVERIFY(!c->usingVLC());
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
    }

    // A resume position is used above 5 s only, on either engine.
    void startAt_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<double>("startAt");
        QTest::addColumn<double>("expected"); // -1: starts at the beginning
        QTest::newRow("platform 5") << 1 << 5.0 << -1.0;
        QTest::newRow("platform 5.5") << 1 << 5.5 << 5.5;
        QTest::newRow("libVLC 5") << 2 << 5.0 << -1.0;
        QTest::newRow("libVLC 5.5") << 2 << 5.5 << 5.5;
        QTest::newRow("platform +inf") << 1 << Inf << -1.0;
        QTest::newRow("libVLC NaN") << 2 << double(NAN) << -1.0;
    }
    void startAt()
    {
        QFETCH(int, engine);
        QFETCH(double, startAt);
        QFETCH(double, expected);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(startAt), PlayerEngine(engine));
        if (engine == 2) {
            const std::optional<double> st = f.vlc().opens.last().startTime;
            QCOMPARE(st.value_or(-1), expected);
            f.vlc().sendState(VlcEngine::State::Playing);
            QVERIFY(f.vlc().timeSets.isEmpty()); // libVLC resumed through the media's start time
        } else {
            f.platform().sendReady();
            QCOMPARE(f.platform().seeks.value(0, -1), expected);
        }
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
    }

    // A movie lost at 3 s reloads at the position it came with; at 600 s, there.
    void lossKeepsPosition_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("reloadAt");
        QTest::newRow("3 s") << 3.0 << 0.0;
        QTest::newRow("600 s") << 600.0 << 600.0;
    }
    void lossKeepsPosition()
    {
        QFETCH(double, at);
        QFETCH(double, reloadAt);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().sendReady();
        f.platform().duration = 1500;
        f.platform().sendTime(at);
        f.platform().sendFailedToEnd();
        f.scheduler.advanceSecs(2);
        QCOMPARE(c->item().startAt, reloadAt);
        QCOMPARE(f.platform().opens.size(), 2);
    }

    // A stall counts as a cut only more than 4 s after a seek, and reconnects
    // a live channel only.
    void stall_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("afterSeek");
        QTest::addColumn<int>("cuts");
        QTest::addColumn<QString>("state");
        QTest::newRow("movie 3 s") << false << 3.0 << 0 << "playing";
        QTest::newRow("movie 5 s") << false << 5.0 << 1 << "playing";
        QTest::newRow("live 3 s") << true << 3.0 << 0 << "retrying(1)";
        QTest::newRow("live 5 s") << true << 5.0 << 1 << "retrying(1)";
    }
    void stall()
    {
        QFETCH(bool, live);
        QFETCH(double, afterSeek);
        QFETCH(int, cuts);
        QFETCH(QString, state);
        PlaybackFixture f;
        auto c = f.make(live ? PlaybackFixture::live() : PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().sendReady();
        c->seek(10);
        f.clock.advanceSecs(afterSeek);
        f.platform().sendStall();
        QCOMPARE(c->cuts(), cuts);
        QCOMPARE(stateOf(*c), state);
    }

    void seek_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("ends"); // the end, which the engine is not sent to
        QTest::newRow("past the end") << 600.0 << 700.0 << 600.0 << true;
        QTest::newRow("to the end") << 600.0 << 600.0 << 600.0 << true;
        QTest::newRow("just before the end") << 600.0 << 599.5 << 599.5 << false;
        QTest::newRow("negative") << 600.0 << -5.0 << 0.0 << false;
        QTest::newRow("NaN") << 600.0 << double(NAN) << 0.0 << false;
        QTest::newRow("+inf with a length") << 600.0 << Inf << 600.0 << true;
        QTest::newRow("-inf") << 600.0 << -Inf << 0.0 << false;
        QTest::newRow("no length") << 0.0 << 7000.0 << 7000.0 << false;
        QTest::newRow("+inf without a length") << 0.0 << Inf << 0.0 << false;
    }
    void seek()
    {
        QFETCH(double, duration);
        QFETCH(double, target);
        QFETCH(double, expected);
        QFETCH(bool, ends);
        for (int engine : {1, 2}) {
            PlaybackFixture f;
            auto c = f.make(PlaybackFixture::movie(), PlayerEngine(engine));
            if (engine == 2) {
                f.vlc().sendState(VlcEngine::State::Playing);
                f.vlc().sendTime(1000, qint64(duration * 1000));
            } else {
                f.platform().sendReady();
                f.platform().duration = duration > 0 ? duration : NAN;
                f.platform().sendTime(1);
            }
            c->seek(target);
            QCOMPARE(c->clock()->time(), expected);
            QCOMPARE(c->isPlaying(), !ends);
            if (ends) {
                QVERIFY(f.vlc().timeSets.isEmpty());
                QVERIFY(f.platform().seeks.isEmpty());
            } else if (engine == 2) {
                QCOMPARE(f.vlc().timeSets.last(), qint64(expected * 1000));
            } else {
                QCOMPARE(f.platform().seeks.last(), expected);
            }
        }
    }

    // A seek to the end or past it is the end of the episode: saved as
    // finished, and the next one plays at once. Without a next one the item
    // stands at its end, paused; Play, or a seek back, loads it again from
    // there (an ended libVLC player cannot move on), and of several quick
    // seeks the last one decides where it plays.
    void seekToTheEnd_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("withNext");
        QTest::newRow("platform, next episode") << int(PlayerEngine::Apple) << true;
        QTest::newRow("libVLC, next episode") << int(PlayerEngine::Vlc) << true;
        QTest::newRow("platform, last episode") << int(PlayerEngine::Apple) << false;
        QTest::newRow("libVLC, last episode") << int(PlayerEngine::Vlc) << false;
    }
    void seekToTheEnd()
    {
        QFETCH(int, engine);
        QFETCH(bool, withNext);
        const bool vlc = PlayerEngine(engine) == PlayerEngine::Vlc;
        PlaybackFixture f;
        PlayItem first = PlaybackFixture::movie();
        first.key = QStringLiteral("series:1");
        PlayItem second = PlaybackFixture::movie();
        second.key = QStringLiteral("series:2");
        first.next = [&] { return withNext ? std::optional<PlayItem>(second) : std::nullopt; };
        auto c = f.make(first, PlayerEngine(engine));
        auto opens = [&] { return vlc ? f.vlc().opens.size() : f.platform().opens.size(); };
        auto playAt = [&](double secs) {
            if (vlc) {
                f.vlc().sendState(VlcEngine::State::Playing);
                f.vlc().sendTime(qint64(secs * 1000), 100'000);
            } else {
                f.platform().duration = 100;
                f.platform().sendReady();
                f.platform().sendTime(secs);
            }
        };
        playAt(30);
        QVERIFY(f.library.positions().contains(first.key));
        for (double target = 100; c->item() == first && target < 200; target += 10)
            c->seek(target);
        QVERIFY(!f.library.progress().contains(first.key)); // saved as finished
        if (withNext) {
            QCOMPARE(c->item(), second);
            QCOMPARE(stateOf(*c), QStringLiteral("loading"));
            return;
        }
        QCOMPARE(c->clock()->time(), 100.0);
        QVERIFY(!c->isPlaying());
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
        QCOMPARE(opens(), 1);
        QVERIFY(vlc ? f.vlc().timeSets.isEmpty() : f.platform().seeks.isEmpty());

        // Play starts it again from the beginning, through a load.
        c->togglePlay();
        QVERIFY(c->isPlaying());
        QCOMPARE(stateOf(*c), QStringLiteral("loading"));
        QCOMPARE(opens(), 2);
        QVERIFY(vlc ? !f.vlc().opens.last().startTime : f.platform().seeks.isEmpty());
        playAt(1);
        QVERIFY(c->isPlaying());

        // At the end again, then three quick seeks back: the load of the last one plays.
        c->seek(100);
        QVERIFY(!c->isPlaying());
        for (double target : {90.0, 80.0, 70.0})
            c->seek(target);
        QCOMPARE(c->clock()->time(), 70.0);
        QVERIFY(c->isPlaying());
        if (vlc) {
            QCOMPARE(f.vlc().opens.last().startTime.value_or(-1), 70.0);
        } else {
            f.platform().sendReady();
            QCOMPARE(f.platform().seeks.last(), 70.0);
        }
        // Seeks once it plays go to the engine.
        const qsizetype loads = opens();
        playAt(71);
        c->seek(50);
        QCOMPARE(opens(), loads);
        QCOMPARE(vlc ? double(f.vlc().timeSets.last()) / 1000 : f.platform().seeks.last(), 50.0);
    }

    // A load that starts the item again after its end is a load like any
    // other: its failure is a lost stream, reconnected from where it was
    // asked to start, and the tracks on screen come back with it.
    void restartAfterTheEnd()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        f.vlc().audio = {{1, QStringLiteral("Track 1 - [Spanish]")}, {2, QStringLiteral("Track 2 - [English]")}};
        f.vlc().subtitles = {{-1, QStringLiteral("Disable")}, {3, QStringLiteral("Track 1 - [English]")},
                             {4, QStringLiteral("Track 2 - [English]")}};
        f.vlc().audioCurrent = 1;
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(95'000, 100'000);
        f.vlc().sendState(VlcEngine::State::Ended);
        QVERIFY(!c->isPlaying());
        // Chosen at the end, on a player that no longer plays.
        c->selectAudio(1);
        c->selectSub(1);
        c->seek(40);
        QCOMPARE(stateOf(*c), QStringLiteral("loading"));
        QCOMPARE(f.vlc().opens.size(), 2);
        QCOMPARE(f.vlc().opens.last().startTime.value_or(-1), 40.0);
        f.vlc().sendState(VlcEngine::State::Error);
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
        f.scheduler.advanceSecs(2);
        QCOMPARE(f.vlc().opens.size(), 3);
        QCOMPARE(f.vlc().opens.last().startTime.value_or(-1), 40.0);
        // The new player starts on its own defaults and lists its tracks one by one.
        f.vlc().audioCurrent = 1;
        f.vlc().subtitleCurrent = -1;
        const QList<VlcTrack> subs = f.vlc().subtitles;
        f.vlc().subtitles = subs.mid(0, 2);
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().subtitles = subs;
        f.vlc().sendTrackAdded();
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
        QCOMPARE(c->audioIndex(), 1);
        QCOMPARE(f.vlc().audioCurrent, 2);
        QCOMPARE(c->subIndex(), 1);
        QCOMPARE(f.vlc().subtitleCurrent, 4);
    }

    // libVLC gets 32-bit milliseconds: a target beyond stays within them.
    void vlcSeekBeyond32Bits()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        c->seek(1e12);
        QCOMPARE(f.vlc().timeSets.last(), qint64(std::numeric_limits<qint32>::max()));
    }

    // The first time report saves; later ones only more than 5 s after the last save.
    void saveRule()
    {
        PlaybackFixture f;
        QSignalSpy saved(&f.library, &Library::progressChanged);
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().sendReady();
        f.platform().duration = 1500;
        f.platform().sendTime(30);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(f.library.positions().value("movies:7"), 30.0);
        f.clock.advanceSecs(5.0);
        f.platform().sendTime(35);
        QCOMPARE(saved.size(), 1);
        f.clock.advanceSecs(0.1);
        f.platform().sendTime(35.1);
        QCOMPARE(saved.size(), 2);
        f.platform().sendTime(NAN); // ignored
        QCOMPARE(c->clock()->time(), 35.1);
        // libVLC's time reports follow the same rule.
        c->setEngine(PlayerEngine::Vlc);
        f.clock.advanceSecs(6);
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(40'000, 1'500'000);
        QCOMPARE(saved.size(), 3);
    }

    // Played to the end with a next episode: saved as finished (once), and the
    // next one plays on the same controller with the counters reset.
    void endPlaysNext()
    {
        PlaybackFixture f;
        PlayItem first = PlaybackFixture::movie();
        first.key = "series:1";
        PlayItem second = PlaybackFixture::movie();
        second.key = "series:2";
        int asked = 0;
        first.next = [&] { ++asked; return std::optional<PlayItem>(second); };
        auto c = f.make(first, PlayerEngine::Apple);
        f.platform().sendReady();
        f.platform().duration = 100;
        f.platform().sendTime(30);
        QVERIFY(f.library.positions().contains("series:1"));
        f.clock.advanceSecs(5);
        f.platform().sendStall();
        QCOMPARE(c->cuts(), 1);
        f.platform().sendTime(92); // within 10 s of the end
        f.platform().sendEnd();
        QCOMPARE(asked, 1);
        QCOMPARE(c->item(), second);
        QCOMPARE(c->cuts(), 0);
        QCOMPARE(c->clock()->time(), 0.0);
        QCOMPARE(stateOf(*c), QStringLiteral("loading"));
        // Saved as finished, and not saved again at 92 s by the switch.
        QVERIFY(!f.library.positions().contains("series:1"));
        QVERIFY(!f.library.progress().contains("series:1"));
    }

    // An end long before the known length is a cut download: it reconnects
    // at the position and keeps the resume point.
    void earlyEndReconnects()
    {
        PlaybackFixture f;
        bool asked = false;
        PlayItem item = PlaybackFixture::movie();
        item.next = [&] { asked = true; return std::optional<PlayItem>(); };
        auto c = f.make(item, PlayerEngine::Vlc);
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(600'000, 1'500'000);
        f.vlc().sendState(VlcEngine::State::Ended);
        QVERIFY(!asked);
        QCOMPARE(stateOf(*c), QStringLiteral("retrying(1)"));
        QCOMPARE(f.library.positions().value("movies:7"), 600.0);
        f.scheduler.advanceSecs(2);
        QCOMPARE(f.vlc().opens.last().startTime.value_or(-1), 600.0);
    }

    // The same early end after the reconnect is the file's real end (its
    // stated length is too long): finished, and the next episode plays.
    void earlyEndTwiceFinishes()
    {
        PlaybackFixture f;
        PlayItem next = PlaybackFixture::movie();
        next.key = QStringLiteral("series:8");
        PlayItem item = PlaybackFixture::movie();
        item.key = QStringLiteral("series:7");
        item.next = [next] { return std::optional<PlayItem>(next); };
        auto c = f.make(item, PlayerEngine::Vlc);
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(600'000, 1'500'000);
        f.vlc().sendState(VlcEngine::State::Ended);
        f.scheduler.advanceSecs(2);
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(601'500, 1'500'000);
        f.vlc().sendState(VlcEngine::State::Ended);
        QCOMPARE(c->item().id, next.id);
        QVERIFY(!f.library.progress().contains(QStringLiteral("series:7"))); // finished clears it
        QCOMPARE(c->retries(), 0);
    }

    // A stop or end while loading or retrying is not an end.
    void vlcEndWhileLoading()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::live(), PlayerEngine::Vlc);
        f.vlc().sendState(VlcEngine::State::Ended);
        QCOMPARE(stateOf(*c), QStringLiteral("loading"));
        // The first time report makes it playing even without a playing event.
        f.vlc().sendTime(500);
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
    }

    // A reconnect acts only when nothing loaded in its 2 s: a new item, another
    // engine or the retry button make it stale.
    void staleReconnect_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("play") << 0;
        QTest::newRow("setEngine") << 1;
        QTest::newRow("retry button") << 2;
    }
    void staleReconnect()
    {
        QFETCH(int, action);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().sendReady();
        f.platform().duration = 1500;
        f.platform().sendTime(600);
        f.platform().sendFailedToEnd();
        f.scheduler.advanceSecs(1);
        PlayItem other = PlaybackFixture::movie(0);
        if (action == 0)
            c->play(other);
        else if (action == 1)
            c->setEngine(PlayerEngine::Vlc);
        else
            c->retry();
        const qsizetype loads = f.platform().opens.size() + f.vlc().opens.size();
        const double startAt = c->item().startAt;
        f.scheduler.advanceSecs(5);
        QCOMPARE(f.platform().opens.size() + f.vlc().opens.size(), loads);
        QCOMPARE(c->item().startAt, startAt);
        QCOMPARE(stateOf(*c), QStringLiteral("loading"));
    }

    // Hidden: a live channel on libVLC is stopped, and that stop is no end
    // (no reconnect while hidden); shown again it restarts from loading.
    void hiddenLiveOnVlc()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::live(), PlayerEngine::Vlc);
        f.vlc().sendState(VlcEngine::State::Playing);
        const LoadToken token = f.vlc().lastToken;
        c->onHidden();
        QVERIFY(f.vlc().log.contains("stop"));
        QVERIFY(!c->isPlaying());
        f.vlc().sendState(VlcEngine::State::Stopped, token);
        f.scheduler.advanceSecs(5);
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
        QCOMPARE(f.vlc().opens.size(), 1);
        c->onShown();
        QCOMPARE(stateOf(*c), QStringLiteral("loading"));
        QCOMPARE(f.vlc().opens.size(), 2);
        QVERIFY(c->isPlaying());
    }

    // Hiding while paused and showing again leaves it paused.
    void hiddenWhilePaused_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("engine");
        QTest::newRow("live libVLC") << true << 2;
        QTest::newRow("movie libVLC") << false << 2;
        QTest::newRow("movie platform") << false << 1;
    }
    void hiddenWhilePaused()
    {
        QFETCH(bool, live);
        QFETCH(int, engine);
        PlaybackFixture f;
        auto c = f.make(live ? PlaybackFixture::live() : PlaybackFixture::movie(), PlayerEngine(engine));
        if (engine == 2)
            f.vlc().sendState(VlcEngine::State::Playing);
        else
            f.platform().sendReady();
        c->togglePlay();
        QVERIFY(!c->isPlaying());
        const qsizetype loads = f.platform().opens.size() + f.vlc().opens.size();
        c->onHidden();
        f.scheduler.advanceSecs(5);
        c->onShown();
        QVERIFY(!c->isPlaying());
        QCOMPARE(f.platform().opens.size() + f.vlc().opens.size(), loads);
        QCOMPARE(stateOf(*c), QStringLiteral("playing"));
    }

    void hiddenMovieResumes()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().sendReady();
        c->onHidden();
        QCOMPARE(f.platform().control, PlatformEngine::TimeControl::Paused);
        c->onShown();
        QCOMPARE(f.platform().control, PlatformEngine::TimeControl::Playing);
        QVERIFY(c->isPlaying());
        QCOMPARE(f.platform().opens.size(), 1);
    }

    // Resumed and hidden before libVLC has caught up: shown again, it plays.
    void hiddenJustAfterResumeOnVlc()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        f.vlc().sendState(VlcEngine::State::Playing);
        c->togglePlay();
        f.vlc().sendState(VlcEngine::State::Paused);
        c->togglePlay();
        f.vlc().current = VlcEngine::State::Paused; // the resume is still on its way
        c->onHidden();
        f.vlc().log.clear();
        c->onShown();
        QVERIFY(c->isPlaying());
        QVERIFY(f.vlc().log.contains(QStringLiteral("play")));
    }

    // libVLC's word of an older pause or play, come after a newer press, does
    // not undo the press (libVLC may have merged the two requests, so no
    // newer word follows): the newer request is made again.
    void lateWordFromVlc_data()
    {
        QTest::addColumn<QString>("late");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("resent");
        QTest::newRow("paused after resume") << "paused" << true << "play";
        QTest::newRow("playing after pause") << "playing" << false << "pause";
    }
    void lateWordFromVlc()
    {
        QFETCH(QString, late);
        QFETCH(bool, playing);
        QFETCH(QString, resent);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        f.vlc().sendState(VlcEngine::State::Playing);
        c->togglePlay();
        if (playing) {
            f.vlc().current = VlcEngine::State::Paused;
            c->togglePlay();
        }
        QCOMPARE(c->isPlaying(), playing);
        f.vlc().log.clear();
        f.vlc().sendState(late == QLatin1String("paused") ? VlcEngine::State::Paused : VlcEngine::State::Playing);
        QCOMPARE(c->isPlaying(), playing);
        QCOMPARE(f.vlc().log, QStringList{resent});
        // Hidden and shown again, it is left as the subscriber last asked.
        c->onHidden();
        c->onShown();
        QCOMPARE(c->isPlaying(), playing);
        // The word that answers the request counts.
        f.vlc().sendState(playing ? VlcEngine::State::Playing : VlcEngine::State::Paused);
        QCOMPARE(c->isPlaying(), playing);
    }

    // Stopping: once; the engines are silenced and later events ignored.
    void stopOnce()
    {
        PlaybackFixture f;
        QSignalSpy saved(&f.library, &Library::progressChanged);
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(60'000, 1'500'000);
        f.clock.advanceSecs(1);
        f.vlc().sendTime(61'000);
        const int before = saved.size();
        const LoadToken token = f.vlc().lastToken;
        c->stop();
        QVERIFY(c->isStopped());
        QCOMPARE(saved.size(), before + 1);
        QCOMPARE(f.library.positions().value("movies:7"), 61.0);
        QVERIFY(f.vlc().log.contains("stop"));
        c->stop();
        QCOMPARE(saved.size(), before + 1);
        f.vlc().sendState(VlcEngine::State::Error, token);
        f.scheduler.advanceSecs(10);
        QCOMPARE(f.vlc().opens.size(), 1);
        c->retry();
        QCOMPARE(f.vlc().opens.size(), 1);
    }

    // A controller dropped without stop() stops itself: the position is saved
    // and the engines are silenced.
    void destroyedStops()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().sendReady();
        f.platform().duration = 1500;
        f.platform().sendTime(100);
        f.clock.advanceSecs(1);
        f.platform().sendTime(101);
        QSignalSpy gone(&f.platform(), &QObject::destroyed);
        c.reset();
        QCOMPARE(gone.size(), 1);
        QCOMPARE(f.library.positions().value("movies:7"), 101.0);
        QCOMPARE(f.scheduler.pending(), 0);
    }

    // Sleep 30, then 10 minutes later 60: pauses 60 minutes after the second
    // choice, both engines, even when already paused; 0 never pauses.
    void sleepTimer()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().sendReady();
        c->setSleepMinutes(30);
        f.scheduler.advanceSecs(600);
        c->setSleepMinutes(60);
        f.scheduler.advanceSecs(59 * 60);
        QVERIFY(!c->sleepFired());
        QCOMPARE(f.platform().control, PlatformEngine::TimeControl::Playing);
        f.scheduler.advanceSecs(61);
        QVERIFY(c->sleepFired());
        QCOMPARE(f.platform().control, PlatformEngine::TimeControl::Paused);
        QVERIFY(f.vlc().log.contains("pause"));

        PlaybackFixture g;
        auto d = g.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        d->setSleepMinutes(30);
        d->setSleepMinutes(0);
        g.scheduler.advanceSecs(5 * 3600);
        QVERIFY(!d->sleepFired());
        // play() keeps a running timer; stop() cancels it.
        d->setSleepMinutes(1);
        d->play(PlaybackFixture::movie());
        g.scheduler.advanceSecs(61);
        QVERIFY(d->sleepFired());
    }

    // Gravity and the libVLC aspect.
    void aspect_data()
    {
        QTest::addColumn<int>("cycles");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QString>("crop");
        QTest::newRow("fit") << 0 << QSizeF(1280, 720) << "" << "";
        QTest::newRow("fill") << 1 << QSizeF(1280, 720) << "" << "1280:720";
        QTest::newRow("stretch") << 2 << QSizeF(1279.5, 720.4) << "1280:720" << "";
        QTest::newRow("fill 0x0") << 1 << QSizeF(0, 0) << "" << "";
        QTest::newRow("stretch inf") << 2 << QSizeF(Inf, 720) << "" << "";
    }
    void aspect()
    {
        QFETCH(int, cycles);
        QFETCH(QSizeF, size);
        QFETCH(QString, aspect);
        QFETCH(QString, crop);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        c->setViewSize(size.width(), size.height());
        for (int i = 0; i < cycles; ++i)
            c->cycleGravity();
        QCOMPARE(c->gravityIndex(), cycles);
        QCOMPARE(f.vlc().aspect.value_or(QString()), aspect);
        QCOMPARE(f.vlc().crop.value_or(QString()), crop);
    }

    void vlcArgs_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("style");
        QTest::addColumn<QStringList>("args");
        const QStringList classic{"--freetype-outline-thickness=2", "--freetype-shadow-opacity=180",
                                  "--freetype-background-opacity=0"};
        QTest::newRow("1 classic") << qint64(1) << qint64(0)
                                   << (QStringList{"--freetype-rel-fontsize=16", "--freetype-color=16777215",
                                                   "--freetype-bold"} + classic);
        QTest::newRow("7 yellow") << qint64(7) << qint64(1)
                                  << (QStringList{"--freetype-rel-fontsize=8", "--freetype-color=16769357",
                                                  "--freetype-bold"} + classic);
        QTest::newRow("-1 boxed") << qint64(-1) << qint64(2)
                                  << QStringList{"--freetype-rel-fontsize=20", "--freetype-color=16777215",
                                                 "--freetype-bold", "--freetype-background-opacity=190",
                                                 "--freetype-background-color=0", "--freetype-outline-thickness=0"};
        QTest::newRow("5 stays classic") << qint64(2) << qint64(5)
                                         << (QStringList{"--freetype-rel-fontsize=12", "--freetype-color=16777215",
                                                         "--freetype-bold"} + classic);
    }
    void vlcArgs()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, style);
        QFETCH(QStringList, args);
        PlaybackFixture f;
        f.prefs.setInteger("lum.subSize", size);
        f.prefs.setInteger("lum.subStyle", style);
        QCOMPARE(PlayerController::vlcArgs(f.prefs), args);
    }

    // Classic to yellow recolours the running player; classic to boxed asks
    // for a new player, which resumes where it was with the same choices.
    void styleRebuild()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        f.vlc().audio = {{1, "Track 1 - [English]"}, {2, "Track 2 - [Spanish]"}};
        f.vlc().audioCurrent = 1;
        f.vlc().subtitles = {{5, "English"}};
        f.vlc().subtitleCurrent = -1;
        f.vlc().sendState(VlcEngine::State::Playing);
        c->selectAudio(1);
        f.vlc().sendTime(754'300, 1'500'000);
        c->setSubStyle(1);
        QCOMPARE(f.vlc().colour, 0xFFE14D);
        QVERIFY(!c->styleRebuildPending());
        c->setSubStyle(2);
        QVERIFY(c->styleRebuildPending());
        QCOMPARE(f.prefs.integer("lum.subStyle", -9), 2);
        c->setStyleRebuildPending(false);
        c->rebuildVLC();
        QCOMPARE(f.engines.vlcMade, 2);
        QVERIFY(f.vlc().args.contains("--freetype-background-opacity=190"));
        QCOMPARE(f.vlc().opens.last().startTime.value_or(-1), 754.3);
        QCOMPARE(f.vlc().opens.last().audioTrack.value_or(-1), 1);
        QCOMPARE(c->clock()->time(), 754.3);
        // The new player comes up with a subtitle on: the choice (off) is restored.
        f.vlc().audio = {{11, "English"}, {12, "Spanish"}};
        f.vlc().audioCurrent = 12;
        f.vlc().subtitles = {{15, "English"}};
        f.vlc().subtitleCurrent = 15;
        f.vlc().sendState(VlcEngine::State::Playing);
        QCOMPARE(c->audioIndex(), 1);
        QCOMPARE(c->subIndex(), -1);
        QCOMPARE(f.vlc().subtitleCurrent, -1);
    }

    // A player that cannot restyle itself while it runs gets the new look from
    // a new player: when the subtitle panel closes, or when the item moves
    // over from the desktop player.
    void lookWithoutRuntimeStyle()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        f.vlc().runtimeStyle = false;
        f.vlc().sendState(VlcEngine::State::Playing);
        c->setSubSize(3);
        QVERIFY(c->styleRebuildPending());
        c->setSubSize(1); // back to the look the player was made with
        QVERIFY(!c->styleRebuildPending());
        c->setSubStyle(1);
        QVERIFY(c->styleRebuildPending());
        c->setStyleRebuildPending(false);
        c->rebuildVLC();
        QCOMPARE(f.engines.vlcMade, 2);
        QVERIFY(f.vlc().args.contains("--freetype-color=16769357"));
        c->stop();

        PlaybackFixture g;
        auto d = g.make(PlaybackFixture::movie(), PlayerEngine::Auto);
        g.platform().sendStatus(PlatformEngine::Status::ReadyToPlay);
        d->setSubSize(0);
        d->setSubStyle(2);
        QVERIFY(!d->styleRebuildPending());
        d->setEngine(PlayerEngine::Vlc);
        QCOMPARE(g.engines.vlcMade, 2);
        QVERIFY(g.vlc().args.contains("--freetype-rel-fontsize=20"));
        QVERIFY(g.vlc().args.contains("--freetype-background-opacity=190"));
        QCOMPARE(g.vlc().urls.size(), 1);
        d->stop();
    }

    // The shared volume reaches both engines, limited to 0...1.
    void applyVolume()
    {
        PlaybackFixture f;
        f.prefs.setReal("lum.volume", 7.5);
        VolumeStore volume(&f.prefs, [] { return QString(); });
        f.services = std::make_unique<PlaybackServices>(PlaybackServices::Deps{
            &f.prefs, &f.library, nullptr, &f.clock, &f.scheduler, &volume, f.engines.factory(), "UA",
            [] { return QStringLiteral("es"); }});
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Auto);
        QCOMPARE(f.platform().volume, 1.0f);
        QCOMPARE(f.vlc().volume, 100);
        volume.setVolume(0.125);
        QCOMPARE(f.platform().volume, 0.125f);
        QCOMPARE(f.vlc().volume, 13);
        volume.toggleMute();
        QVERIFY(f.platform().muted);
        QCOMPARE(f.vlc().volume, 0);
    }

    // The services know how many players there are, and hear of each one that goes.
    void livePlayersCounted()
    {
        PlaybackFixture f;
        QSignalSpy gone(f.services.get(), &PlaybackServices::playerGone);
        auto movie = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        auto live = f.make(PlaybackFixture::live(), PlayerEngine::Vlc);
        QCOMPARE(f.services->livePlayers(), 2);
        movie.reset();
        QCOMPARE(f.services->livePlayers(), 1);
        QCOMPARE(gone.count(), 1);
        live.reset();
        QCOMPARE(f.services->livePlayers(), 0);
    }

    // Cue text from the platform player: joined, trimmed, and only with subtitles on.
    void cues()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().legible = QList<MediaOption>{{"English", "en", false}};
        f.platform().sendReady();
        f.platform().sendLegible({" Hello", "world "});
        QCOMPARE(c->cue(), QString());
        c->selectSub(0);
        f.platform().sendLegible({" Hello", "world "});
        QCOMPARE(c->cue(), QStringLiteral("Hello\nworld"));
        f.platform().sendLegible({});
        QCOMPARE(c->cue(), QString());
    }

    void clockText_data()
    {
        QTest::addColumn<double>("secs");
        QTest::addColumn<QString>("text");
        QTest::newRow("245") << 245.0 << "4:05";
        QTest::newRow("3723") << 3723.0 << "1:02:03";
        QTest::newRow("0") << 0.0 << "0:00";
        QTest::newRow("NaN") << double(NAN) << "0:00";
        QTest::newRow("inf") << Inf << "0:00";
        QTest::newRow("huge") << 1e300 << "2500000000000:00:00";
    }
    void clockText()
    {
        QFETCH(double, secs);
        QFETCH(QString, text);
        QCOMPARE(PlayerController::clockText(secs), text);
    }
};

QTEST_GUILESS_MAIN(TestPlayerController)
#include "tst_playercontroller.moc"
