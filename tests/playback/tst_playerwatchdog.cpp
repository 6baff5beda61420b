// Whatever the subscriber does, in whatever state the player is, on either
// engine, the window's thread never waits on an engine: a watchdog on another
// thread sees it take its turns throughout.
#include "playercontroller.h"
#include "realfixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QVideoSink>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The longest the window's thread may go without taking its turn.
constexpr qint64 StallMs = 1000;
// A thread gone this long has hung for good: the run ends here (with a core
// where they are on), instead of waiting for the suite's time-out.
constexpr qint64 HungMs = 20000;
constexpr int LoadMs = 20000;

const char *const MoviePath = "/movie/%1/%2/1000001.mkv";
// The same movie with its index at the front: libVLC starts it from the
// first piece of the file alone.
const char *const IndexedMoviePath = "/movie/%1/%2/1000001.mp4";

// Beats on the watched thread every 20 ms; a thread of its own measures the
// longest gap between beats while armed.
class Watchdog
{
public:
    Watchdog()
    {
        m_clock.start();
        m_beat = m_clock.elapsed();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_beat = m_clock.elapsed(); });
        m_timer.start();
        m_thread = std::thread([this] { watch(); });
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }
    void arm()
    {
        m_beat = m_clock.elapsed();
        m_longest = 0;
        m_armed = true;
    }
    // Called once on the watchdog's thread when a gap reaches `ms`.
    void onGap(qint64 ms, std::function<void()> fn)
    {
        m_gapMs = ms;
        m_onGap = std::move(fn);
    }
    // The longest gap while armed, in milliseconds.
    qint64 disarm()
    {
        m_armed = false;
        return m_longest;
    }

private:
    void watch()
    {
        while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!m_armed)
                continue;
            const qint64 gap = m_clock.elapsed() - m_beat;
            if (gap > m_longest)
                m_longest = gap;
            if (m_onGap && gap >= m_gapMs) {
                m_onGap();
                m_onGap = nullptr;
            }
            if (gap > HungMs) {
                std::fprintf(stderr, "the window's thread has not taken a turn for %lld ms\n", (long long)gap);
                std::abort();
            }
        }
    }

    QElapsedTimer m_clock; // read from both threads: its start is set before the watcher starts
    QTimer m_timer;
    std::atomic<qint64> m_beat{0};
    std::atomic<qint64> m_longest{0};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_done{false};
    qint64 m_gapMs = 0;
    std::function<void()> m_onGap; // set before arm()
    std::thread m_thread;
};

// Holds an engine's sound thread inside its tap while closed, as a sink
// waiting on its device or its preroll holds it.
class Gate
{
public:
    void pass()
    {
        std::unique_lock<std::mutex> g(m_lock);
        if (!m_closed)
            return;
        m_inside = true;
        m_changed.wait_for(g, std::chrono::seconds(30), [this] { return !m_closed; });
        m_inside = false;
    }
    void close()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_closed = true;
    }
    void open()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_closed = false;
        m_changed.notify_all();
    }
    bool holdsOne() const { return m_inside; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_closed = false;
    std::atomic<bool> m_inside{false};
};

enum class Situation { Playing, Paused, Buffering, NaturalEnd, SoughtPastEnd, RestartLoading, ReconnectWaiting, AfterTrackSwitch };
enum class Action { SeekForward, SeekBack, SeekPastEnd, PickAudio, PickSubtitles, PlayPause, Close };

} // namespace

class TestPlayerWatchdog : public QObject
{
    Q_OBJECT
    std::unique_ptr<RealFixture> m_fx;
    std::unique_ptr<OperatorThread> m_op;

    PlayItem movie(const char *path, double startAt = 0) const
    {
        PlayItem i;
        i.url = m_op->url(QLatin1String(path));
        i.key = QStringLiteral("movies:1000001");
        i.title = QStringLiteral("Test");
        i.startAt = startAt;
        return i;
    }

    static bool playingPast(const PlayerController &c, double secs)
    {
        return c.state() == PlayerController::State::Playing && c.isPlaying() && c.clock()->time() > secs;
    }
    static bool atTheEnd(const PlayerController &c)
    {
        return c.state() == PlayerController::State::Playing && !c.isPlaying() && c.clock()->duration() > 0
               && c.clock()->time() >= c.clock()->duration() - 0.5;
    }

    // Brings a new player of the row's engine to the situation.
    void bring(std::unique_ptr<PlayerController> &c, PlayerEngine engine, Situation s, QVideoSink *sink)
    {
        if (s == Situation::Buffering) {
            // A third of the file, then nothing more until the test lets it go.
            const QString path = QString::fromLatin1(IndexedMoviePath).arg(RealFixture::user(), RealFixture::password());
            const qint64 piece = QFileInfo(QStringLiteral(LUMORA_MEDIA_DIR "/vod.mp4")).size() / 3;
            m_op->call([path, piece](IptvServer &srv) {
                srv.http().setFault(path, HttpFault{.paceBytes = piece, .paceMs = -1});
            });
        }
        c = std::make_unique<PlayerController>(
            *m_fx->services, movie(s == Situation::Buffering ? IndexedMoviePath : MoviePath, s == Situation::NaturalEnd ? 36 : 0),
            engine);
        c->setVideoSink(sink);
        switch (s) {
        case Situation::Playing:
            QTRY_VERIFY_WITH_TIMEOUT(playingPast(*c, 0.5), LoadMs);
            break;
        case Situation::Paused:
            QTRY_VERIFY_WITH_TIMEOUT(playingPast(*c, 0.5), LoadMs);
            c->togglePlay();
            QTRY_VERIFY_WITH_TIMEOUT(!c->isPlaying(), LoadMs);
            break;
        case Situation::Buffering: {
            QTRY_VERIFY_WITH_TIMEOUT(playingPast(*c, 0.5), LoadMs);
            // It has played what it had: the time stands still.
            double last = -1;
            QElapsedTimer still;
            still.start();
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    if (c->clock()->time() != last) {
                        last = c->clock()->time();
                        still.restart();
                    }
                    return still.elapsed() > 1500;
                }(),
                40000);
            break;
        }
        case Situation::NaturalEnd:
            QTRY_VERIFY_WITH_TIMEOUT(atTheEnd(*c), LoadMs);
            break;
        case Situation::SoughtPastEnd:
        case Situation::RestartLoading:
        case Situation::ReconnectWaiting:
            QTRY_VERIFY_WITH_TIMEOUT(playingPast(*c, 0.5), LoadMs);
            for (int i = 0; i < 7; ++i)
                c->seek(c->clock()->time() + 10);
            QTRY_VERIFY_WITH_TIMEOUT(atTheEnd(*c), LoadMs);
            if (s == Situation::RestartLoading) {
                c->togglePlay();
                QCOMPARE(c->state(), PlayerController::State::Loading);
            } else if (s == Situation::ReconnectWaiting) {
                m_op->call([](IptvServer &srv) { srv.http().goDown(); });
                c->seek(20);
                QTRY_COMPARE_WITH_TIMEOUT(c->state(), PlayerController::State::Retrying, LoadMs);
            }
            break;
        case Situation::AfterTrackSwitch:
            QTRY_VERIFY_WITH_TIMEOUT(playingPast(*c, 0.5) && c->audios().size() == 2, LoadMs);
            c->selectAudio(1);
            break;
        }
    }

    static void act(std::unique_ptr<PlayerController> &c, Action a)
    {
        switch (a) {
        case Action::SeekForward:
            c->seek(c->clock()->time() + 10);
            break;
        case Action::SeekBack:
            c->seek(c->clock()->time() - 10);
            break;
        case Action::SeekPastEnd:
            for (int i = 0; i < 7; ++i) {
                c->seek(c->clock()->time() + 10);
                QTest::qWait(100); // presses a tenth of a second apart
            }
            break;
        case Action::PickAudio:
            c->selectAudio(c->audioIndex() == 1 ? 0 : 1);
            break;
        case Action::PickSubtitles:
            c->selectSub(c->subIndex() == 0 ? 1 : 0);
            break;
        case Action::PlayPause:
            c->togglePlay();
            break;
        case Action::Close:
            c->stop();
            c.reset();
            break;
        }
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RealFixture>(RealFixture::silent());
        m_op = std::make_unique<OperatorThread>();
        QVERIFY(m_op->listening());
    }

    void cleanup()
    {
        m_op->call([](IptvServer &srv) {
            srv.http().clearFaults();
            srv.http().releaseHeld();
            srv.http().comeBack();
        });
    }

    // An engine whose streaming threads are held (its sound thread stuck in
    // its sink): a seek, a stream switch, a pause, a play and the end of the
    // item all return at once.
    void engineCallsNeverWait_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("GStreamer") << int(PlayerEngine::Apple);
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc);
    }
    void engineCallsNeverWait()
    {
        QFETCH(int, engine);
        Gate gate;
        std::atomic<int> sound{0};
        const AudioTap tap = [&](const qint16 *, int, int, int) {
            ++sound;
            gate.pass();
        };
        const QUrl url = m_op->url(QLatin1String(IndexedMoviePath));
        Watchdog dog;
        // A call that waits is let go after three seconds, so the row ends and says so.
        dog.onGap(3000, [&gate] { gate.open(); });
        if (PlayerEngine(engine) == PlayerEngine::Apple) {
            auto e = engines().platform(tap);
            bool ready = false;
            connect(e.get(), &PlatformEngine::statusChanged, this,
                    [&](LoadToken, PlatformEngine::Status st) { ready = ready || st == PlatformEngine::Status::ReadyToPlay; });
            e->open({url, RealFixture::Agent, 8.0, false});
            QTRY_VERIFY_WITH_TIMEOUT(ready && sound > 10, LoadMs);
            gate.close();
            QTRY_VERIFY_WITH_TIMEOUT(gate.holdsOne(), LoadMs);
            dog.arm();
            e->seek(20, true);
            e->setAudioTrackEnabled(1, true);
            e->selectLegible(0);
            e->pause();
            e->play();
            e->seek(10, false);
            e->clear();
            QTest::qWait(500);
            const qint64 longest = dog.disarm();
            gate.open();
            QVERIFY2(longest <= StallMs, qPrintable(QStringLiteral("the window's thread waited %1 ms").arg(longest)));
        } else {
            auto e = engines().vlc({QStringLiteral("--aout=adummy")}, tap);
            VlcMediaOptions o;
            o.userAgent = RealFixture::Agent;
            e->open(url, o);
            QTRY_VERIFY_WITH_TIMEOUT(e->state() == VlcEngine::State::Playing && sound > 10, LoadMs);
            gate.close();
            QTRY_VERIFY_WITH_TIMEOUT(gate.holdsOne(), LoadMs);
            dog.arm();
            e->setTimeMs(20'000);
            e->setAudioTrack(e->audioTracks().value(2).id);
            e->setSubtitleTrack(e->subtitleTracks().value(1).id);
            e->pause();
            e->play();
            e->setTimeMs(10'000);
            QTest::qWait(500);
            const qint64 longest = dog.disarm();
            gate.open();
            // (Its sound tap, unlike a sound output, is called under the lock
            // that letting a player go takes: the stop comes once it is free.)
            e->stop();
            QVERIFY2(longest <= StallMs, qPrintable(QStringLiteral("the window's thread waited %1 ms").arg(longest)));
        }
    }

    // Each action, issued in each situation, on each engine: the window's
    // thread takes its turns while the action is made and for three seconds
    // after, and while the player is closed.
    void windowNeverWaits_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("situation");
        QTest::addColumn<int>("action");
        const std::pair<const char *, PlayerEngine> engines[] = {{"GStreamer", PlayerEngine::Apple}, {"libVLC", PlayerEngine::Vlc}};
        const std::pair<const char *, Situation> situations[] = {
            {"playing", Situation::Playing}, {"paused", Situation::Paused}, {"buffering", Situation::Buffering},
            {"natural end", Situation::NaturalEnd}, {"sought past the end", Situation::SoughtPastEnd},
            {"restart loading", Situation::RestartLoading}, {"reconnect waiting", Situation::ReconnectWaiting},
            {"after a track switch", Situation::AfterTrackSwitch}};
        const std::pair<const char *, Action> actions[] = {
            {"seek ahead 10", Action::SeekForward}, {"seek back 10", Action::SeekBack}, {"seek past the end", Action::SeekPastEnd},
            {"pick audio", Action::PickAudio}, {"pick subtitles", Action::PickSubtitles},
            {"play-pause", Action::PlayPause}, {"close", Action::Close}};
        for (auto [en, e] : engines)
            for (auto [sn, s] : situations)
                for (auto [an, a] : actions)
                    QTest::addRow("%s, %s, %s", en, sn, an) << int(e) << int(s) << int(a);
    }
    void windowNeverWaits()
    {
        QFETCH(int, engine);
        QFETCH(int, situation);
        QFETCH(int, action);
        QVideoSink sink;
        Watchdog dog;
        std::unique_ptr<PlayerController> c;
        bring(c, PlayerEngine(engine), Situation(situation), &sink);
        if (QTest::currentTestFailed())
            return;
        dog.arm();
        act(c, Action(action));
        QTest::qWait(3000); // the window's thread is watched while the engine settles
        if (c) {
            c->stop();
            c.reset();
        }
        QTest::qWait(500);
        const qint64 longest = dog.disarm();
        QVERIFY2(longest <= StallMs, qPrintable(QStringLiteral("the window's thread waited %1 ms").arg(longest)));
    }
};

QTEST_MAIN(TestPlayerWatchdog)
#include "tst_playerwatchdog.moc"
