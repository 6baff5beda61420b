#include "appfixture.h"
#include "appplugins.h"
#include "fonts.h"
#include "scheduler.h"
#include "textureatlas.h"

#include <QDeadlineTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>
#include <algorithm>
#include <malloc.h>

// A window that shows the intro when told; a small square moves all along,
// so frames keep coming as on a screen with anything moving.
const char kWindow[] =
    "import QtQuick\n"
    "Window {\n"
    "    width: 1280; height: 800; visible: true; color: '#130923'\n"
    "    property alias intro: loader.active\n"
    "    property alias introItem: loader.item\n"
    "    Loader { id: loader; anchors.fill: parent; active: false;\n"
    "             source: 'qrc:/Lumora/Home/qml/IntroView.qml' }\n"
    "    Rectangle { width: 2; height: 2\n"
    "        NumberAnimation on opacity { from: 0; to: 1; loops: Animation.Infinite } }\n"
    "}\n";

// What the intro leaves behind once it has played and gone, on the software
// renderer, where every picture the renderer holds is the program's own heap:
// nothing of the size of its pictures (its pieces come to some 9 MB; its
// compiled types and what the renderer keeps of its programs about 3 MB).
class TestIntroMemory : public QObject
{
    Q_OBJECT
    ManualClock m_clock{QDateTime::currentMSecsSinceEpoch()};
    ManualScheduler m_scheduler{&m_clock};

    static double heapMb()
    {
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks + m.hblkhd) / 1048576.0;
    }

    static double median(QList<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    // Readings of the heap, one a frame; each figure is the median of the
    // last kReadings of them, so no single reading decides.
    static constexpr int kReadings = 15;

private slots:
    void leavesNoPicturesBehind()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        limitTextureAtlas(); // as the program's start does
        registerFonts();
        AppFixture f(&m_clock, [this](AppRootOptions &o) { o.scheduler = &m_scheduler; });
        QVERIFY(f.started);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        f.root.expose(&engine);
        engine.loadData(kWindow);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Frames the window has shown; the square keeps them coming.
        int frames = 0;
        connect(window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::QueuedConnection);
        const auto framesPass = [&frames](int n) {
            const int until = frames + n;
            return QTest::qWaitFor([&] { return frames >= until; }, 10000);
        };
        QVERIFY(framesPass(3));
        // Measured as the end is: after the renderer let go and drew again.
        window->releaseResources();
        QVERIFY(framesPass(2));
        QList<double> readings;
        for (int i = 0; i < kReadings; ++i) {
            QVERIFY(framesPass(1));
            readings << heapMb();
        }
        const double before = median(readings);

        // The intro plays through at its own pace, the light's sweep included.
        window->setProperty("intro", true);
        auto *intro = window->property("introItem").value<QQuickItem *>();
        QVERIFY(intro);
        auto *script = intro->property("script").value<QObject *>();
        QVERIFY(script);
        for (int i = 0; i < 40 && script->property("step").toInt() < 11; ++i) {
            m_scheduler.advanceMs(100);
            QTest::qWait(100);
        }
        QCOMPARE(script->property("step").toInt(), 11);
        window->grabWindow().save(QStringLiteral(SHOT_DIR "/intromemory-end.png"));

        // Gone, drawn without it, and the renderer asked to let go of what it
        // keeps, as the app does; then drawn again, which frees what the
        // renderer's thread had only marked to go.
        const QPointer<QQuickItem> gone = intro;
        window->setProperty("intro", false);
        QTRY_VERIFY(!gone);
        QVERIFY(framesPass(2));
        window->releaseResources();
        QVERIFY(framesPass(2));
        // Taken as the starting figure was, over the last kReadings frames.
        // What a busy machine's threads free a little later is not left
        // behind: the figure may come down for some seconds, but only by
        // most of a window's readings, never by one low dip.
        readings.clear();
        double left = 0;
        const QDeadlineTimer settling(10000);
        do {
            QVERIFY(framesPass(1));
            readings << heapMb();
            if (readings.size() > kReadings)
                readings.removeFirst();
            left = median(readings) - before;
        } while (readings.size() < kReadings || (left >= 6 && !settling.hasExpired()));
        qInfo("heap left by the intro: %.1f MB", left);
        QVERIFY2(left < 6, qPrintable(QStringLiteral("%1 MB left").arg(left, 0, 'f', 1)));
    }
};

QTEST_MAIN(TestIntroMemory)
#include "tst_intromemory.moc"
