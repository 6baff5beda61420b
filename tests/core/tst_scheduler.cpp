#include "scheduler.h"

#include <QtTest>

class TestScheduler : public QObject
{
    Q_OBJECT

private slots:
    // Due work runs in time order (ties in scheduling order) with the clock at its due time.
    void manualRunsDueWorkInOrder()
    {
        ManualClock clock(1000);
        ManualScheduler s(&clock);
        QList<QPair<QString, qint64>> ran;
        s.after(2000, nullptr, [&] { ran.append({"b", clock.nowMs()}); });
        s.after(500, nullptr, [&] {
            ran.append({"a", clock.nowMs()});
            // Scheduled while advancing, due within the same advance.
            s.after(1000, nullptr, [&] { ran.append({"a2", clock.nowMs()}); });
        });
        s.after(2000, nullptr, [&] { ran.append({"c", clock.nowMs()}); });
        const auto cancelled = s.after(100, nullptr, [&] { ran.append({"x", clock.nowMs()}); });
        s.cancel(cancelled);
        s.cancel(0);
        s.advanceMs(1999);
        QCOMPARE(ran.size(), 2);
        s.advanceMs(1);
        QCOMPARE(ran, (QList<QPair<QString, qint64>>{{"a", 1500}, {"a2", 2500}, {"b", 3000}, {"c", 3000}}));
        QCOMPARE(clock.nowMs(), 3000);
        QCOMPARE(s.pending(), 0);
    }

    void ownerGoneDropsWork()
    {
        ManualClock clock;
        ManualScheduler s(&clock);
        auto owner = std::make_unique<QObject>();
        bool ran = false;
        s.after(10, owner.get(), [&] { ran = true; });
        owner.reset();
        s.advanceMs(20);
        QVERIFY(!ran);
    }

    void timerScheduler()
    {
        TimerScheduler s;
        QObject owner;
        int ran = 0;
        s.after(10, &owner, [&] { ++ran; });
        const auto h = s.after(10, &owner, [&] { ran += 100; });
        s.cancel(h);
        {
            QObject gone;
            s.after(10, &gone, [&] { ran += 1000; });
        }
        QTRY_COMPARE(ran, 1);
        // Work due after all of them has run: none of them can run any more.
        bool later = false;
        s.after(30, &owner, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(ran, 1);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
