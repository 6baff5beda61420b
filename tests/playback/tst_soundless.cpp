// Both real engines where no sound device can be opened (as on many a server,
// container or bare desktop): the system's sound library writes its failure
// to stderr each time an engine asks for the device. Asked for once in the
// session, the device is missing once: not again with every block of sound
// (libVLC asks tens of times a second) nor with every play; the program says
// so once, and the players play on. Each case runs in a process of its own:
// the first engine to meet the missing device is the one under test, the
// other one plays after it.
#include "realfixture.h"

#include <QTest>
#include <QVideoSink>

namespace {
const char kSaid[] = "lumora: no sound device could be opened";
const char kFailure[] = "Unknown PCM default";
} // namespace

class TestSoundless : public QObject
{
    Q_OBJECT
    StderrCapture m_stderr;
    std::unique_ptr<RealFixture> m_fx;
    // The sound library's failures once the device was found missing.
    qsizetype m_failures = -1;
    bool m_hasSound = false;

    QUrl movie() const { return m_fx->url(QStringLiteral("/movie/%1/%2/1000001.mp4")); }
    qsizetype failures() const { return m_stderr.printed().count(kFailure); }

    // One play of the movie, up to `secs` of it. The first play of the
    // session meets the missing device: once the program has said so, the
    // failures stop while it plays on.
    template <typename Time>
    void play(Time time)
    {
        if (m_failures < 0) {
            QTRY_VERIFY_WITH_TIMEOUT(m_stderr.printed().contains(kSaid) || (failures() == 0 && time() >= 3.0), 20000);
            if (!m_stderr.printed().contains(kSaid)) {
                m_hasSound = true;
                return;
            }
            const double at = time();
            QTRY_VERIFY_WITH_TIMEOUT(time() >= at + 0.5, 10000);
            m_failures = failures();
            QTRY_VERIFY_WITH_TIMEOUT(time() >= at + 2.5, 10000);
            QCOMPARE(failures(), m_failures);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(time() >= 2.0, 20000);
        }
    }
    void playVlc()
    {
        for (int round = 0; round < 2 && !m_hasSound && !QTest::currentTestFailed(); ++round) {
            QVideoSink sink;
            const auto engine = engines().vlc({});
            engine->setVideoSink(&sink);
            VlcMediaOptions o;
            o.networkCachingMs = 1000;
            o.userAgent = RealFixture::Agent;
            engine->open(movie(), o);
            play([&] { return engine->timeMs() / 1000.0; });
        }
    }
    void playGst()
    {
        for (int round = 0; round < 2 && !m_hasSound && !QTest::currentTestFailed(); ++round) {
            QVideoSink sink;
            const auto engine = engines().platform();
            engine->setVideoSink(&sink);
            engine->open({movie(), RealFixture::Agent, 8.0, false});
            play([&] { return engine->currentTime(); });
        }
    }
    // Later plays, of either engine, ask for no device.
    void check()
    {
        const QByteArray printed = m_stderr.release();
        if (m_hasSound)
            QSKIP("this machine has a sound device");
        QCOMPARE(printed.count(kFailure), m_failures);
        QCOMPARE(printed.count(kSaid), 1);
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<RealFixture>();
        QVERIFY(m_fx->listening);
    }
    void cleanup() { m_fx.reset(); }

    void libVlcFirst()
    {
        playVlc();
        playGst();
        check();
    }
    void gstreamerFirst()
    {
        playGst();
        playVlc();
        check();
    }
};

QTEST_MAIN(TestSoundless)
#include "tst_soundless.moc"
