// The player's full screen against a window manager's reports: the test plays
// the window manager (Xvfb has none) and delivers its reports of each change
// in steps, in either order, right after each request, late, or only after the
// player has closed. Whatever the timing, leaving the player brings the window
// back to the state it had before, and a full screen the user left or entered
// by the window manager's own means is left alone. Requests the window
// manager reports together, or drops, settle after a short time.
#include "appfixture.h"
#include "fakeengines.h"
#include "fakewindowmanager.h"
#include "playerviewmodel.h"
#include "scheduler.h"

#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using Wm = FakeWindowManager;

class TestPlayerFullScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ManualScheduler> m_scheduler;
    FakeEngines m_engines;
    std::unique_ptr<AppFixture> m_f;
    std::unique_ptr<QWindow> m_window;

    std::unique_ptr<PlayerViewModel> make()
    {
        PlayItem item;
        item.url = QUrl(QStringLiteral("http://127.0.0.1:1/movie/a/b/1.mp4"));
        item.title = QStringLiteral("A movie");
        item.key = QStringLiteral("movies:1");
        return std::make_unique<PlayerViewModel>(m_f->root.playback(), m_f->app, m_f->root.xtream(),
                                                 m_f->root.lang(), std::move(item), PlayerEngine::Apple, nullptr,
                                                 [this] { return m_window.get(); });
    }
    // The window shown and settled in `states`, as the window manager reports it.
    void settle(Wm &wm, Qt::WindowStates states)
    {
        if (states & Qt::WindowMaximized)
            m_window->showMaximized();
        wm.processAll();
        QCOMPARE(m_window->windowStates(), states);
    }

private slots:
    void initTestCase()
    {
        m_clock = std::make_unique<ManualClock>();
        m_scheduler = std::make_unique<ManualScheduler>(m_clock.get());
        m_f = std::make_unique<AppFixture>([this](AppRootOptions &o) {
            o.scheduler = m_scheduler.get();
            o.engines = m_engines.factory();
        });
        QVERIFY(m_f->started);
    }

    void init()
    {
        m_window.reset(new QWindow);
        m_window->resize(640, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void cleanupTestCase() { m_f.reset(); }

    // F pressed `presses` times, then Escape. "slow": the window manager
    // reports each change before the next key; "late": each change only after
    // the next key; "quick": nothing until the player has closed; "1.5 s":
    // each change 1.5 s after its key, a busy window manager's report coming
    // after the player stopped waiting for it; "closed at 1.5 s": the same,
    // with the player closed 1.5 s after the last key, before its report.
    void escapeBringsTheWindowBack_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("timing");
        QTest::addColumn<int>("order");
        for (bool maximized : {true, false})
            for (int presses : {1, 2, 3})
                for (const char *timing : {"slow", "late", "quick", "1.5 s", "closed at 1.5 s"})
                    for (int order : {Wm::RemoveFirst, Wm::AddFirst})
                        QTest::addRow("%s, F x%d, %s, %s", maximized ? "maximized" : "normal", presses, timing,
                                      order == Wm::RemoveFirst ? "old state off first" : "new state on first")
                            << maximized << presses << QString::fromLatin1(timing) << order;
    }
    void escapeBringsTheWindowBack()
    {
        QFETCH(bool, maximized);
        QFETCH(int, presses);
        QFETCH(QString, timing);
        QFETCH(int, order);
        Wm wm(m_window.get(), Wm::Order(order));
        const Qt::WindowStates before = maximized ? Qt::WindowMaximized : Qt::WindowNoState;
        settle(wm, before);

        auto vm = make();
        QSignalSpy closes(vm.get(), &PlayerViewModel::closeRequested);
        vm->start();
        const bool busy = timing.endsWith(QLatin1String("1.5 s"));
        for (int i = 0; i < presses; ++i) {
            if (timing == QLatin1String("late"))
                wm.processOne();
            if (i > 0 && timing == QLatin1String("closed at 1.5 s"))
                wm.processAll();
            vm->toggleFull();
            if (busy)
                m_scheduler->advanceMs(1500);
            if (timing == QLatin1String("slow") || timing == QLatin1String("1.5 s"))
                wm.processAll();
        }
        const bool odd = presses % 2 == 1;
        if (timing == QLatin1String("slow") || timing == QLatin1String("1.5 s")) {
            QCOMPARE(vm->isFull(), odd);
            QCOMPARE(vm->enteredFull(), odd);
        }
        if (timing == QLatin1String("late")) {
            wm.processAll();
            QCOMPARE(vm->isFull(), odd);
            QCOMPARE(vm->enteredFull(), odd);
        }
        vm->exit();
        QCOMPARE(closes.count(), 1);
        wm.processAll();
        QCOMPARE(m_window->windowStates(), before);
    }

    // Requests the window system does not report one by one: several made
    // before any report are reported once or not at all ("F F" below, with
    // the window manager reporting only where they end), and a window manager
    // may drop one ("F(dropped)"). "wait": the window manager has done all it
    // will, and a short time has passed; "key": the window manager's own key
    // toggles full screen; "=full", "=windowed": where the window is, as the
    // window manager has it and as the player shows it. Whenever the player
    // has waited, it shows the window as the window manager has it, and it
    // never counts as having entered a full screen the window is not in;
    // Escape brings the window back to maximized.
    void requestsNotReportedOneByOne_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("user's full screen; F, F before any report, then the window manager's own key, then Escape")
            << QStringLiteral("key =full F F wait =full key =windowed Esc");
        QTest::newRow("F, F, F before any report, reported once, then the window manager's own key, then Escape")
            << QStringLiteral("F F F wait =full key =windowed Esc");
        QTest::newRow("a request the window manager drops") << QStringLiteral("F(dropped) wait =windowed F wait =full Esc");
    }
    void requestsNotReportedOneByOne()
    {
        QFETCH(QString, steps);
        Wm wm(m_window.get(), Wm::RemoveFirst);
        settle(wm, Qt::WindowMaximized);
        wm.setMode(Wm::Coalescing);
        auto vm = make();
        QSignalSpy closes(vm.get(), &PlayerViewModel::closeRequested);
        vm->start();
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("F")) {
                vm->toggleFull();
            } else if (step == QLatin1String("F(dropped)")) {
                wm.setMode(Wm::Ignoring);
                vm->toggleFull();
                wm.setMode(Wm::Coalescing);
            } else if (step == QLatin1String("wait")) {
                wm.processAll();
                m_scheduler->advanceMs(FullScreenFollower::kSettleMs);
            } else if (step == QLatin1String("key")) {
                QCOMPARE(wm.pending(), 0);
                wm.report(wm.reportedFull() ? Qt::WindowMaximized : Qt::WindowFullScreen);
            } else if (step.startsWith(QLatin1Char('='))) {
                const bool full = step == QLatin1String("=full");
                QCOMPARE(wm.reportedFull(), full);
                QCOMPARE(vm->isFull(), full);
            } else if (step == QLatin1String("Esc")) {
                vm->exit();
                QCOMPARE(closes.count(), 1);
                wm.processAll();
            }
            if (step == QLatin1String("wait") || step == QLatin1String("key")) {
                QVERIFY2(vm->isFull() == wm.reportedFull(), qPrintable(step));
                QVERIFY2(!vm->enteredFull() || vm->isFull(), qPrintable(step));
            }
        }
        QCOMPARE(m_window->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
    }

    // The user leaves full screen by the window manager's own means, and may
    // enter it again the same way: Escape leaves the window as it is.
    void fullScreenByOtherMeansStays_data()
    {
        QTest::addColumn<bool>("enterAgain");
        QTest::addColumn<int>("order");
        for (int order : {Wm::RemoveFirst, Wm::AddFirst}) {
            const char *o = order == Wm::RemoveFirst ? "old state off first" : "new state on first";
            QTest::addRow("left, %s", o) << false << order;
            QTest::addRow("left and entered again, %s", o) << true << order;
        }
    }
    void fullScreenByOtherMeansStays()
    {
        QFETCH(bool, enterAgain);
        QFETCH(int, order);
        Wm wm(m_window.get(), Wm::Order(order));
        settle(wm, Qt::WindowMaximized);
        auto vm = make();
        vm->start();
        vm->toggleFull();
        wm.processAll();
        QVERIFY(vm->enteredFull());
        wm.report(Qt::WindowNoState);
        QVERIFY(!vm->isFull());
        QVERIFY(!vm->enteredFull());
        if (enterAgain) {
            wm.report(Qt::WindowFullScreen);
            QVERIFY(vm->isFull());
            QVERIFY(!vm->enteredFull());
        }
        vm->exit();
        QCOMPARE(wm.pending(), 0);
        QCOMPARE(FullScreen::isFull(m_window.get()), enterAgain);
    }
};

QTEST_MAIN(TestPlayerFullScreen)
#include "tst_playerfullscreen.moc"
