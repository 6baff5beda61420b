// The end of an on-demand item and what follows it, and the track choices a
// new load carries, over the fake engines: the same rules on both engines.
#include "playbackfixture.h"

#include <QtTest>

namespace {

// Drives whichever fake engine the controller plays on the same way.
struct Driver
{
    PlaybackFixture &f;
    bool vlc;

    qsizetype opens() const { return vlc ? f.vlc().opens.size() : f.platform().opens.size(); }
    LoadToken token() const { return vlc ? f.vlc().lastToken : f.platform().lastToken; }
    // The current load plays, at `secs` of an item of `length` seconds.
    void playAt(double secs, double length = 40)
    {
        if (vlc) {
            f.vlc().sendState(VlcEngine::State::Playing);
            f.vlc().sendTime(qint64(secs * 1000), qint64(length * 1000));
        } else {
            f.platform().duration = length;
            f.platform().sendReady();
            f.platform().sendTime(secs);
        }
    }
    // A time report of load `token`.
    void report(double secs, LoadToken token)
    {
        if (vlc)
            f.vlc().sendTime(qint64(secs * 1000), 0, token);
        else
            f.platform().sendTime(secs, token);
    }
    // The engine reports the end of what it plays.
    void end()
    {
        if (vlc)
            f.vlc().sendState(VlcEngine::State::Ended);
        else
            f.platform().sendEnd();
    }
    // The current load fails.
    void fail()
    {
        if (vlc)
            f.vlc().sendState(VlcEngine::State::Error);
        else
            f.platform().sendFailed();
    }
    // The engine still holds an item (or a player) of the controller's.
    bool holdsItem() const { return vlc ? f.vlc().current != VlcEngine::State::Stopped : f.platform().item; }
    // Where the engine was sent by seeks, in seconds.
    QList<double> seeks() const
    {
        if (!vlc)
            return f.platform().seeks;
        QList<double> out;
        for (qint64 ms : f.vlc().timeSets)
            out << double(ms) / 1000;
        return out;
    }
    // Where the latest load was asked to start: by its options (libVLC) or a seek once ready.
    double startOfLastLoad() const
    {
        if (vlc)
            return f.vlc().opens.last().startTime.value_or(0);
        return f.platform().seeks.isEmpty() ? 0 : f.platform().seeks.last();
    }
};

void engineRows()
{
    QTest::addColumn<bool>("vlc");
    QTest::newRow("platform") << false;
    QTest::newRow("libVLC") << true;
}

} // namespace

class TestPlayerEnd : public QObject
{
    Q_OBJECT

private slots:
    // At the end of a movie with nothing after it, played through or sought
    // to or past: the engine lets the item go, the clock shows its length,
    // and nothing the engine still says of it moves the clock; Play starts
    // it again from the start.
    void standsAtTheEnd_data()
    {
        QTest::addColumn<bool>("vlc");
        QTest::addColumn<int>("how"); // 0: played through; 1: sought to the end; 2: sought past it
        for (auto [name, vlc] : {std::pair{"platform", false}, std::pair{"libVLC", true}}) {
            QTest::addRow("%s, played through", name) << vlc << 0;
            QTest::addRow("%s, sought to the end", name) << vlc << 1;
            QTest::addRow("%s, sought past the end", name) << vlc << 2;
        }
    }
    void standsAtTheEnd()
    {
        QFETCH(bool, vlc);
        QFETCH(int, how);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), vlc ? PlayerEngine::Vlc : PlayerEngine::Apple);
        Driver d{f, vlc};
        d.playAt(30);
        if (how == 0) {
            d.playAt(39.6);
            d.end();
        } else if (how == 1) {
            c->seek(40);
        } else {
            for (int i = 0; i < 7; ++i)
                c->seek(c->clock()->time() + 10);
        }
        QVERIFY(!c->isPlaying());
        QCOMPARE(c->state(), PlayerController::State::Playing);
        QCOMPARE(c->clock()->time(), 40.0);
        QVERIFY(!d.holdsItem());
        // What the engine still reports of the item that ended is not taken.
        const LoadToken ended = d.token();
        d.report(35, ended);
        QCOMPARE(c->clock()->time(), 40.0);
        QVERIFY(!f.library.progress().contains(QStringLiteral("movies:7"))); // finished
        f.clock.advanceSecs(6);
        d.report(36, ended);
        QVERIFY(!f.library.progress().contains(QStringLiteral("movies:7")));

        c->togglePlay();
        QCOMPARE(d.opens(), 2);
        QVERIFY(c->isPlaying());
        d.playAt(0.5);
        QCOMPARE(d.startOfLastLoad(), 0.0);
        QCOMPARE(c->clock()->time(), 0.5);
    }

    // An episode sought again and again past its end: the presses that come
    // after the end, before the next episode plays or in the same run of
    // presses, are not for it, and it starts where it would have by itself;
    // once it plays, a press after a pause counts.
    void seeksPastAnEpisodeEndStayThere_data()
    {
        QTest::addColumn<bool>("vlc");
        QTest::addColumn<double>("resumeAt");
        for (auto [name, vlc] : {std::pair{"platform", false}, std::pair{"libVLC", true}}) {
            QTest::addRow("%s, from the start", name) << vlc << 0.0;
            QTest::addRow("%s, from its resume point", name) << vlc << 12.0;
        }
    }
    void seeksPastAnEpisodeEndStayThere()
    {
        QFETCH(bool, vlc);
        QFETCH(double, resumeAt);
        PlaybackFixture f;
        PlayItem first = PlaybackFixture::movie();
        first.key = QStringLiteral("series:1");
        PlayItem second = PlaybackFixture::movie(resumeAt);
        second.key = QStringLiteral("series:2");
        first.next = [&] { return std::optional<PlayItem>(second); };
        auto c = f.make(first, vlc ? PlayerEngine::Vlc : PlayerEngine::Apple);
        Driver d{f, vlc};
        d.playAt(4);
        qsizetype sent = -1; // the engine's seeks when the next episode came
        for (int i = 0; i < 8; ++i) {
            c->seek(c->clock()->time() + 10);
            if (sent < 0 && c->item() == second)
                sent = d.seeks().size();
        }
        QCOMPARE(c->item(), second);
        QCOMPARE(d.opens(), 2);
        QCOMPARE(c->clock()->time(), 0.0);
        d.playAt(resumeAt > 5 ? resumeAt : 0);
        // None of the presses after the end reached the engine: the next
        // episode starts where it would have by itself (a platform player's
        // own seek to the resume point is the only one).
        const QList<double> since = d.seeks().mid(sent);
        if (vlc)
            QCOMPARE(f.vlc().opens.last().startTime.value_or(0), resumeAt);
        QCOMPARE(since, !vlc && resumeAt > 5 ? QList<double>{resumeAt} : QList<double>{});
        // Presses of the same run once it plays (a loopback episode plays
        // within a tenth of a second) are not for it either.
        f.clock.advanceSecs(0.5);
        c->seek(c->clock()->time() + 10);
        QCOMPARE(d.seeks().mid(sent), since);
        // A press after a pause is.
        f.clock.advanceSecs(2);
        c->seek(20);
        QCOMPARE(d.seeks().last(), 20.0);
    }

    // After the end, Play (or a seek back) whose load is lost waits for its
    // reconnect; a seek to the end meanwhile ends the item once more, and
    // nothing that was pending starts it again.
    void endCancelsTheReconnect_data() { engineRows(); }
    void endCancelsTheReconnect()
    {
        QFETCH(bool, vlc);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), vlc ? PlayerEngine::Vlc : PlayerEngine::Apple);
        Driver d{f, vlc};
        d.playAt(30);
        c->seek(40);
        QVERIFY(!c->isPlaying());
        c->togglePlay();
        QCOMPARE(d.opens(), 2);
        d.fail();
        QCOMPARE(c->state(), PlayerController::State::Retrying);
        c->seek(40);
        QVERIFY(!c->isPlaying());
        QCOMPARE(c->clock()->time(), 40.0);
        QCOMPARE(c->state(), PlayerController::State::Playing);
        f.scheduler.advanceSecs(60); // past the reconnect and any load's bound
        QCOMPARE(d.opens(), 2);
        QCOMPARE(c->state(), PlayerController::State::Playing);
        QCOMPARE(c->clock()->time(), 40.0);
        QVERIFY(!c->isPlaying());
        QVERIFY(!f.library.progress().contains(QStringLiteral("movies:7")));
    }

    // Choices carried to a new libVLC player wait for its track lists; the
    // subscriber's own pick meanwhile wins, and a carried choice that never
    // fits ends with the load it was carried to.
    void ownPickWinsOverACarriedOne_data()
    {
        QTest::addColumn<int>("kind"); // 0: a new player for the look; 1: a restart after the end
        QTest::newRow("new player") << 0;
        QTest::newRow("restart after the end") << 1;
    }
    void ownPickWinsOverACarriedOne()
    {
        QFETCH(int, kind);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        const QList<VlcTrack> audio{{1, QStringLiteral("Track 1 - [Spanish]")}, {2, QStringLiteral("Track 2 - [English]")}};
        const QList<VlcTrack> subs{{-1, QStringLiteral("Disable")}, {3, QStringLiteral("Track 1 - [English]")},
                                   {4, QStringLiteral("Track 2 - [Spanish]")}};
        f.vlc().audio = audio;
        f.vlc().subtitles = subs;
        f.vlc().audioCurrent = 1;
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(20'000, 40'000);
        c->selectAudio(1);
        c->selectSub(1);
        QCOMPARE(f.vlc().subtitleCurrent, 4);
        if (kind == 0) {
            c->rebuildVLC();
        } else {
            c->seek(40);
            c->seek(10);
        }
        // The new player lists its tracks one by one; the subscriber picks
        // before the lists are whole.
        f.vlc().audioCurrent = 1;
        f.vlc().subtitleCurrent = -1;
        f.vlc().audio = audio.mid(0, 1);
        f.vlc().subtitles = subs.mid(0, 2);
        f.vlc().sendState(VlcEngine::State::Playing);
        c->selectSub(0);
        QCOMPARE(f.vlc().subtitleCurrent, 3);
        c->selectAudio(0);
        f.vlc().audio = audio;
        f.vlc().subtitles = subs;
        f.vlc().sendTrackAdded();
        QCOMPARE(c->subIndex(), 0);
        QCOMPARE(f.vlc().subtitleCurrent, 3);
        QCOMPARE(c->audioIndex(), 0);
        QCOMPARE(f.vlc().audioCurrent, 1);
    }

    // A carried choice whose list never grows long enough on the load it was
    // carried to does not come back on a later load of the same item.
    void carriedChoiceEndsWithItsLoad()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        const QList<VlcTrack> subs{{-1, QStringLiteral("Disable")}, {3, QStringLiteral("Track 1 - [English]")},
                                   {4, QStringLiteral("Track 2 - [Spanish]")}};
        f.vlc().subtitles = subs;
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(20'000, 40'000);
        c->selectSub(1);
        c->rebuildVLC();
        // The new player plays with one subtitle track only, then its stream is lost.
        f.vlc().subtitleCurrent = -1;
        f.vlc().subtitles = subs.mid(0, 2);
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTime(21'000, 40'000);
        QCOMPARE(c->subIndex(), -1);
        f.vlc().sendState(VlcEngine::State::Error);
        QCOMPARE(c->state(), PlayerController::State::Retrying);
        const qsizetype loads = f.vlc().opens.size();
        f.scheduler.advanceSecs(2);
        QCOMPARE(f.vlc().opens.size(), loads + 1);
        QVERIFY(!f.vlc().opens.last().audioTrack);
        // The reconnect's player lists both: the old choice stays where it went.
        f.vlc().subtitles = subs;
        f.vlc().sendState(VlcEngine::State::Playing);
        f.vlc().sendTrackAdded();
        QCOMPARE(c->subIndex(), -1);
        QCOMPARE(f.vlc().subtitleCurrent, -1);
    }
};

QTEST_GUILESS_MAIN(TestPlayerEnd)
#include "tst_playerend.moc"
