// Closing a libVLC player while its server holds an answer: the window's
// thread goes on at once, and the player is still given back once the
// server lets go.
#include "realfixture.h"

#include "clock.h"
#include "streammedia.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <atomic>

namespace {

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : -1;
}

} // namespace

class TestVlcRelease : public QObject
{
    Q_OBJECT
    std::unique_ptr<OperatorThread> m_op;
    // Set on the server's thread when the safety valve let the held answers go.
    std::shared_ptr<std::atomic<bool>> m_valveOpened = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> m_row = std::make_shared<std::atomic<int>>(0);

    static QString path(const QString &p) { return p.arg(RealFixture::user(), RealFixture::password()); }

    void release()
    {
        m_op->call([](IptvServer &s) {
            s.http().clearFaults();
            s.http().releaseHeld();
        });
    }

    // The HLS movie's segments after the first two.
    static QStringList laterSegments()
    {
        QStringList out;
        for (int i = 2; i < 10; ++i)
            out << path(QStringLiteral("/movie/%1/%2/")) + QStringLiteral("v%1.ts").arg(i, 3, 10, QLatin1Char('0'));
        return out;
    }

    bool asked(const QStringList &paths)
    {
        bool any = false;
        m_op->call([&](IptvServer &s) {
            for (const QString &p : paths)
                any = any || !s.http().requests(p).isEmpty();
        });
        return any;
    }

private slots:
    void initTestCase()
    {
        m_op = std::make_unique<OperatorThread>();
        QVERIFY(m_op->listening());
    }

    void cleanup()
    {
        ++*m_row;
        if (m_op)
            release();
    }

    // The server holds a segment of an HLS movie that plays (libVLC's stop
    // waits for its segment downloads), or the first answer of a stream.
    void closingDoesNotWaitForTheServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("stopFirst");
        const QStringList segments = laterSegments();
        const QString hls = QStringLiteral("/movie/%1/%2/1000001.m3u8");
        QTest::newRow("HLS segment held, stop") << hls << segments << true << true;
        QTest::newRow("HLS segment held, close") << hls << segments << true << false;
        QTest::newRow("first answer held, close")
            << "/live/%1/%2/1.ts" << QStringList{path(QStringLiteral("/live/%1/%2/1.ts"))} << false << false;
    }
    void closingDoesNotWaitForTheServer()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, held);
        QFETCH(bool, playing);
        QFETCH(bool, stopFirst);
        m_valveOpened->store(false);
        // A player that waits on the server until it answers would hang the run
        // here: the server lets go by itself long after a stop that does not wait
        // (the valve of a row that has ended does nothing).
        auto valve = m_valveOpened;
        auto row = m_row;
        const int thisRow = ++*m_row;
        m_op->call([held, valve, row, thisRow](IptvServer &s) {
            for (const QString &p : held)
                s.http().setFault(p, HttpFault{.held = true});
            QTimer::singleShot(60000, &s, [&s, valve, row, thisRow] {
                if (*row != thisRow)
                    return;
                valve->store(true);
                s.http().clearFaults();
                s.http().releaseHeld();
            });
        });

        QVideoSink sink;
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { frames += f.isValid(); });
        auto engine = engines().vlc({QStringLiteral("--aout=adummy")});
        engine->setVideoSink(&sink);
        VlcMediaOptions o;
        o.userAgent = RealFixture::Agent;
        engine->open(m_op->url(url), o);
        if (playing)
            QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Playing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(asked(held), 20000);

        if (stopFirst) {
            engine->stop();
            QCOMPARE(engine->state(), VlcEngine::State::Stopped);
        }
        engine.reset();
        bool ran = false;
        QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(ran);
        QVERIFY2(!m_valveOpened->load(), "closing waited for the server");
        // Nothing of the player that went reaches the picture.
        const int shown = frames;
        QCoreApplication::processEvents();
        QCOMPARE(frames, shown);
        if (playing) // its stop waits for the segment
            QVERIFY(!engines().waitForVlcReleases(0));

        // Once the server answers, the player is stopped and given back.
        release();
        QVERIFY(engines().waitForVlcReleases(30000));
        QVERIFY(!m_valveOpened->load());
    }

    // Zapping through channels whose server holds every segment: the server
    // holds the first few players that went, and no more are made for it
    // (threads and memory stay where they were at the 5th zap), until it
    // gives them back or they are let go: then the channel zapped to last plays.
    void stalledServerHoldsFewPlayers()
    {
        constexpr int Zaps = 50;
        constexpr int Reaching = 3; // the loads that reach the server before it holds too many
        // The live window stands still, so every segment of it can be held.
        static ManualClock clock;
        const auto segments = [](int channel) {
            QStringList out;
            const qint64 last = clock.nowMs() / StreamMedia::kSegmentMs;
            for (qint64 seq = last - StreamMedia::kWindow + 1; seq <= last; ++seq)
                out << path(QStringLiteral("/live/%1/%2/")) + QStringLiteral("%1/%2.ts").arg(channel).arg(seq);
            return out;
        };
        m_op->call([&](IptvServer &s) {
            s.setClock(&clock);
            for (int c = 1; c <= Zaps; ++c)
                for (const QString &p : segments(c))
                    s.http().setFault(p, HttpFault{.held = true});
        });
        const auto playlist = [](int channel) { return QStringLiteral("/live/%1/%2/") + QString::number(channel) + ".m3u8"; };

        auto engine = engines().vlc({QStringLiteral("--aout=adummy")});
        VlcMediaOptions o;
        o.userAgent = RealFixture::Agent;
        o.networkCachingMs = 1500;
        int threadsAt5 = 0;
        double mbAt5 = 0;
        for (int c = 1; c <= Zaps; ++c) {
            engine->open(m_op->url(playlist(c)), o);
            if (c <= Reaching) // held by the server before the next zap
                QTRY_VERIFY_WITH_TIMEOUT(asked(segments(c)), 20000);
            if (c == 5) {
                threadsAt5 = threadCount();
                mbAt5 = residentMb();
            }
        }
        const int threads = threadCount();
        const double mb = residentMb();
        QVERIFY2(threads <= threadsAt5 + 2, qPrintable(QStringLiteral("%1 threads at the 5th zap, %2 at the last").arg(threadsAt5).arg(threads)));
        QVERIFY2(mb <= mbAt5 + 30, qPrintable(QStringLiteral("%1 MB at the 5th zap, %2 at the last").arg(mbAt5).arg(mb)));
        QVERIFY(engine->state() != VlcEngine::State::Playing);

        release();
        QTRY_VERIFY_WITH_TIMEOUT(asked({path(playlist(Zaps))}), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Playing, 20000);
        engine.reset();
        QVERIFY(engines().waitForVlcReleases(30000));
    }

    // The server never lets go: the process still ends, and cleanly (this
    // runs last; the server is left running to the end).
    void endingWhileTheServerHolds()
    {
        const QStringList segments = laterSegments();
        m_op->call([segments](IptvServer &s) {
            for (const QString &p : segments)
                s.http().setFault(p, HttpFault{.held = true});
        });
        auto engine = engines().vlc({QStringLiteral("--aout=adummy")});
        VlcMediaOptions o;
        o.userAgent = RealFixture::Agent;
        engine->open(m_op->url(QStringLiteral("/movie/%1/%2/1000001.m3u8")), o);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), VlcEngine::State::Playing, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(asked(segments), 20000);
        engine.reset();
        QVERIFY(!engines().waitForVlcReleases(0));
        m_holding = m_op.release();
    }

private:
    OperatorThread *m_holding = nullptr; // still holding when the process ends
};

QTEST_MAIN(TestVlcRelease)
#include "tst_vlcrelease.moc"
