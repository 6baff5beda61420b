// Many plays in a row over the real engines: each player that is closed
// gives back its threads and open files.
#include "playercontroller.h"
#include "realfixture.h"

#include <QDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Files alone would miss descriptors that are not regular files, such as sockets and pipes; System
// adds them.
int openFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()); }
// The kernel keeps one directory per running thread here, so the entry count is the thread count.
int threads() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// Plays made before the baseline is taken, so that what the engines set up once and keep is not
// mistaken for growth.
constexpr int WarmUp = 5;
constexpr int Cycles = 15;

} // namespace

class TestPlayCycles : public QObject
{
    Q_OBJECT
    std::unique_ptr<RealFixture> m_fx;
    std::unique_ptr<OperatorThread> m_op; // stopping libVLC may wait on a download

    // Opens the player, waits for its first picture, closes it.
    bool cycle(const PlayItem &item, PlayerEngine engine)
    {
        // Declared before the controller, so it outlives the player that draws into it.
        QVideoSink sink;
        bool shown = false;
        // Latched: an invalid frame that follows a valid one does not undo it.
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &f) { shown = shown || f.isValid(); });
        auto ctl = std::make_unique<PlayerController>(*m_fx->services, item, engine);
        ctl->setVideoSink(&sink);
        // The result is kept rather than returned at once, so a play that times out after 20 s is
        // still stopped and destroyed.
        const bool ok = QTest::qWaitFor([&] { return shown && ctl->state() == PlayerController::State::Playing; }, 20000);
        ctl->stop();
        ctl.reset();
        // Objects released with deleteLater() go now, before the next play starts or the counts
        // are taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ok;
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RealFixture>();
        m_op = std::make_unique<OperatorThread>();
        QVERIFY(m_op->listening());
    }

    void noGrowth_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("live");
        const QString hd = QStringLiteral("/movie/%1/%2/") + QString::number(IptvCatalog::hdMovieId()) + ".mp4";
        for (auto [name, e] : {std::pair{"GStreamer", PlayerEngine::Apple}, std::pair{"libVLC", PlayerEngine::Vlc}}) {
            QTest::addRow("%s 1080p movie", name) << int(e) << hd << false;
            QTest::addRow("%s live HLS", name) << int(e) << "/live/%1/%2/1.m3u8" << true;
        }
    }
    void noGrowth()
    {
        QFETCH(int, engine);
        QFETCH(QString, path);
        QFETCH(bool, live);
        PlayItem item;
        item.url = m_op->url(path);
        item.isLive = live;
        item.key = live ? QStringLiteral("live:1") : QStringLiteral("movies:1");
        item.title = QStringLiteral("Test");
        for (int i = 0; i < WarmUp; ++i)
            QVERIFY(cycle(item, PlayerEngine(engine)));
        // The baseline: both counts are taken with the last warm-up player already destroyed.
        const int files = openFiles();
        const int tasks = threads();
        for (int i = 0; i < Cycles; ++i)
            QVERIFY(cycle(item, PlayerEngine(engine)));
        // Threads of a closed player may still be on their way out.
        QTRY_VERIFY2_WITH_TIMEOUT(threads() <= tasks + 2, qPrintable(QStringLiteral("threads %1 -> %2").arg(tasks).arg(threads())), 30000);
        // Polled like the threads, with a slack of 2: from 40 files, one leaked per play would end
        // at 55, well over the 42 allowed.
        QTRY_VERIFY2_WITH_TIMEOUT(openFiles() <= files + 2,
                                  qPrintable(QStringLiteral("open files %1 -> %2").arg(files).arg(openFiles())), 10000);
    }
};

QTEST_MAIN(TestPlayCycles)
#include "tst_playcycles.moc"
