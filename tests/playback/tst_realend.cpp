// The end of an on-demand item over the real engines: what the subscriber
// sees once a movie has ended, and where the next episode starts.
#include "playercontroller.h"
#include "realfixture.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

constexpr int LoadMs = 20000;

} // namespace

class TestRealEnd : public QObject
{
    Q_OBJECT
    std::unique_ptr<RealFixture> m_fx;
    std::unique_ptr<OperatorThread> m_op;

    PlayItem item(const QString &path, const QString &key, double startAt = 0) const
    {
        PlayItem i;
        i.url = m_op->url(path);
        i.key = key;
        i.title = QStringLiteral("Test");
        i.startAt = startAt;
        return i;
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
        m_fx = std::make_unique<RealFixture>(RealFixture::silent());
        m_op = std::make_unique<OperatorThread>();
        QVERIFY(m_op->listening());
    }

    // A movie with nothing after it, sought past its end: two seconds later
    // the clock shows its whole length and no picture of its middle is on
    // the screen; Play starts it from the beginning.
    void soughtPastTheEndStandsThere_data() { engines(); }
    void soughtPastTheEndStandsThere()
    {
        QFETCH(int, engine);
        QVideoSink sink;
        QVideoFrame shown;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { shown = f; });
        PlayerController c(*m_fx->services, item(QStringLiteral("/movie/%1/%2/1000001.mp4"), QStringLiteral("movies:1000001"), 20),
                           PlayerEngine(engine));
        c.setVideoSink(&sink);
        QTRY_VERIFY_WITH_TIMEOUT(c.state() == PlayerController::State::Playing && c.clock()->time() > 20.5
                                     && shown.isValid(), LoadMs);
        const double length = c.clock()->duration();
        QVERIFY(length > 39 && length < 41);
        for (int i = 0; i < 7; ++i) {
            c.seek(c.clock()->time() + 10);
            QTest::qWait(100); // presses a tenth of a second apart
        }
        // Any picture handed over from here on is counted.
        int pictures = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { pictures += f.isValid(); });
        QTest::qWait(2000); // what a subscriber sees two seconds later
        QVERIFY(!c.isPlaying());
        QCOMPARE(c.clock()->time(), length);
        // The screen is dark: no picture of the middle stays on it, nor comes after.
        QVERIFY(!shown.isValid());
        QCOMPARE(pictures, 0);

        c.togglePlay();
        QTRY_VERIFY_WITH_TIMEOUT(c.state() == PlayerController::State::Playing && c.isPlaying() && c.clock()->time() > 0.5,
                                 LoadMs);
        QVERIFY2(c.clock()->time() < 6, QByteArray::number(c.clock()->time()));
        c.stop();
    }

    // An episode sought forward again and again, a tenth of a second apart,
    // well past its end: the next episode starts from its beginning, not
    // where the presses after the end would have sent it.
    void pressesPastAnEpisodeEndStayWithIt_data() { engines(); }
    void pressesPastAnEpisodeEndStayWithIt()
    {
        QFETCH(int, engine);
        PlayItem first = item(QStringLiteral("/series/%1/%2/5000077.mp4"), QStringLiteral("series:5000077"), 40);
        const PlayItem second = item(QStringLiteral("/series/%1/%2/5000078.mp4"), QStringLiteral("series:5000078"));
        first.next = [second] { return std::optional<PlayItem>(second); };
        PlayerController c(*m_fx->services, first, PlayerEngine(engine));
        QTRY_VERIFY_WITH_TIMEOUT(c.state() == PlayerController::State::Playing && c.clock()->time() > 40.5, LoadMs);
        for (int i = 0; i < 8; ++i) {
            c.seek(c.clock()->time() + 10);
            QTest::qWait(100);
        }
        QCOMPARE(c.item().key, second.key);
        QTRY_VERIFY_WITH_TIMEOUT(c.state() == PlayerController::State::Playing && c.clock()->time() > 0.5, LoadMs);
        QVERIFY2(c.clock()->time() < 6, QByteArray::number(c.clock()->time()));
        c.stop();
    }
};

QTEST_MAIN(TestRealEnd)
#include "tst_realend.moc"
