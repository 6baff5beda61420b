// The player's small pieces: the time text and the subtitle look, in C++
// and as drawn by SubtitleText.
#include "playbackclock.h"
#include "playerformat.h"
#include "prefs.h"
#include "volumeinput.h"
#include "volumestore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

// Checks the rules for time text, subtitle look, clock reading, slider steps and volume with small
// tables of values, calling plain functions directly and building the drawn parts as QML items.
// The static plugins imported here make the Lumora modules available to the QML snippets. Each QML
// test has its own engine, creates a component from text and reads the result back through
// properties. The engine is declared before the object it creates, so that object is destroyed
// first.
Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)

class TestPlayerWidgets : public QObject
{
    Q_OBJECT
private slots:
    void hmsTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Values that are no usable time, here not-a-number, the infinities and negatives, all
        // read as zero.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "0:00";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "0:00";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "0:00";
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("negative") << -5.0 << "0:00";
        // Seconds are cut, not rounded, so 59.9 does not become 1:00 early.
        QTest::newRow("fraction truncates") << 59.9 << "0:59";
        QTest::newRow("61") << 61.0 << "1:01";
        QTest::newRow("3599") << 3599.0 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        // 3725 = 3600 + 2 * 60 + 5. Minutes get a leading zero only when hours stand before them,
        // as 1:01 for 61 shows.
        QTest::newRow("3725") << 3725.0 << "1:02:05";
        QTest::newRow("36000") << 36000.0 << "10:00:00";
        // Far too large for a 64-bit integer, so the value is capped first: 2,500,000,000,000
        // hours are 9e15 seconds.
        QTest::newRow("beyond 64 bits") << 1e300 << "2500000000000:00:00";
    }
    void hmsTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(hms(seconds), text);
    }

    void subtitleLook_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("points");
        // Sizes outside the range go to the nearest end: -1 gives the 16 of size 0, and 7 below
        // gives the largest, 38.
        QTest::newRow("below range") << -1 << 1.0 << 16.0;
        QTest::newRow("small") << 0 << 1.0 << 16.0;
        QTest::newRow("medium") << 1 << 1.0 << 22.0;
        QTest::newRow("large on screen") << 2 << 1.0 << 30.0;
        // The scale multiplies the size found for the index: 30 * 0.8 = 24.
        QTest::newRow("large as the panel's sample") << 2 << 0.8 << 24.0;
        QTest::newRow("above range") << 7 << 1.0 << 38.0;
    }
    void subtitleLook()
    {
        QFETCH(int, size);
        QFETCH(double, scale);
        QFETCH(double, points);
        QCOMPARE(SubtitleLook::fontSize(size, scale), points);

        // The view draws at that size, for every style.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The doubled backslash reaches QML as an escape, so the text holds a real line break and
        // should lay out as two lines.
        component.setData(QStringLiteral("import Lumora.PlayerUi\nSubtitleText { width: 600; text: \"Hola\\nmundo\"; size: %1; textScale: %2 }")
                              .arg(size)
                              .arg(scale)
                              .toUtf8(),
                          QUrl());
        // create() returns null when the snippet does not compile, and the check below then prints
        // the QML errors. The caller owns the object.
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        // -1 and 4 lie outside the four styles and must still draw text at the right size.
        for (int style : {-1, 0, 1, 2, 3, 4}) {
            view->setProperty("style", style);
            // Looked up again for each style, so the checks do not depend on the same text item
            // surviving a style change.
            auto *cue = view->findChild<QQuickItem *>(QStringLiteral("cueText"));
            QVERIFY(cue);
            // Pixel sizes are whole numbers, hence the rounding of the expected value.
            QCOMPARE(cue->property("font").value<QFont>().pixelSize(), qRound(points));
            QCOMPARE(cue->property("textFormat").toInt(), int(Qt::PlainText)); // markup is never read
            QCOMPARE(cue->property("lineCount").toInt(), 2);
        }
    }

    void subtitleStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("look");
        QTest::newRow("-1 is classic") << -1 << int(SubtitleLook::Classic);
        QTest::newRow("0") << 0 << int(SubtitleLook::Classic);
        QTest::newRow("1") << 1 << int(SubtitleLook::Yellow);
        QTest::newRow("2") << 2 << int(SubtitleLook::Boxed);
        QTest::newRow("3") << 3 << int(SubtitleLook::Outline);
        // Unlike sizes, styles are not moved to the nearest end: 4 falls back to Classic, not to
        // Outline.
        QTest::newRow("4 is classic") << 4 << int(SubtitleLook::Classic);
    }
    void subtitleStyles()
    {
        QFETCH(int, style);
        QFETCH(int, look);
        QCOMPARE(int(SubtitleLook::style(style)), look);
    }

    // The time row's reader follows the clock while it shows; hidden (the
    // controls faded out) a tick changes nothing, and shown again it reads
    // the clock at once.
    void clockReaderFollowsWhileShown()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The reader sits inside an Item, so the test can hide the parent and leave the reader
        // itself alone. The alias is how the test reaches it.
        component.setData("import QtQuick\nimport Lumora.PlayerUi\nItem { property alias reader: r; ClockReader { id: r } }",
                          QUrl());
        std::unique_ptr<QObject> row(component.create());
        QVERIFY2(row, qPrintable(component.errorString()));
        auto *rowItem = qobject_cast<QQuickItem *>(row.get());
        auto *reader = row->property("reader").value<QObject *>();
        QVERIFY(rowItem && reader);
        PlaybackClock clock;
        clock.setTime(5);
        clock.setDuration(60);
        // Setting the clock is enough for the reader to take over both values, before any further
        // tick.
        reader->setProperty("clock", QVariant::fromValue<QObject *>(&clock));
        QCOMPARE(reader->property("time").toDouble(), 5.0);
        QCOMPARE(reader->property("duration").toDouble(), 60.0);
        clock.setTime(6);
        QCOMPARE(reader->property("time").toDouble(), 6.0);

        // Only the parent is hidden. A Qt Quick item counts as invisible when its parent is, and
        // the reader has to go by that.
        rowItem->setVisible(false);
        // The reader is known here just as a QObject, so its signals are named as text. The spies
        // start after the hiding and count only what the clock causes.
        QSignalSpy times(reader, SIGNAL(timeChanged()));
        QSignalSpy durations(reader, SIGNAL(durationChanged()));
        clock.setTime(7);
        clock.setTime(7.5);
        clock.setDuration(90);
        QCOMPARE(times.count(), 0);
        QCOMPARE(durations.count(), 0);

        rowItem->setVisible(true);
        // Only the latest value is caught up with: 7.5, without a stop at the 7 in between.
        QCOMPARE(reader->property("time").toDouble(), 7.5);
        QCOMPARE(reader->property("duration").toDouble(), 90.0);
        clock.setTime(8);
        QCOMPARE(reader->property("time").toDouble(), 8.0);
    }

    // The position slider's knob and fill move in whole pixels: a step of
    // the value under a pixel changes nothing drawn.
    void sliderMovesInWholePixels_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("moves");
        // 7,200 s over 986 pixels: 7.3 s a pixel.
        QTest::newRow("half a second") << 600.0 << 600.5 << false;
        // 600 s lies at 82.2 pixels and 601 s at 82.3, so both fall on pixel 82.
        QTest::newRow("a second") << 600.0 << 601.0 << false;
        // 610 s lies at 83.5 pixels, past the next whole pixel, so the knob and the fill have to
        // move.
        QTest::newRow("ten seconds") << 600.0 << 610.0 << true;
        QTest::newRow("a minute") << 600.0 << 660.0 << true;
    }
    void sliderMovesInWholePixels()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, moves);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import Lumora.PlayerUi\nPlayerSlider { width: 1000; from: 0; to: 7200 }", QUrl());
        std::unique_ptr<QObject> slider(component.create());
        QVERIFY2(slider, qPrintable(component.errorString()));
        auto *knob = slider->property("handle").value<QQuickItem *>();
        auto *track = slider->property("background").value<QQuickItem *>();
        QVERIFY(knob && track && !track->childItems().isEmpty());
        // The fill is found by its place, so it has to stay the first child of the slider's
        // background.
        QQuickItem *fill = track->childItems().first();
        slider->setProperty("value", from);
        const double knobX = knob->x();
        const double fillWidth = fill->width();
        QCOMPARE(knobX, std::round(knobX));
        QCOMPARE(fillWidth, std::round(fillWidth));
        // The spies are set up after the starting value, so they count only the step from `from`
        // to `to`.
        QSignalSpy knobMoves(knob, &QQuickItem::xChanged);
        QSignalSpy fillMoves(fill, &QQuickItem::widthChanged);
        slider->setProperty("value", to);
        QCOMPARE(knobMoves.count() > 0, moves);
        QCOMPARE(fillMoves.count() > 0, moves);
        QCOMPARE(knob->x(), std::round(knob->x()));
    }

    // The slider of a muted store: an inaudible value keeps it muted, an audible one unmutes.
    void volumeSlider_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("muted");
        QTest::newRow("0.005 stays muted") << 0.005 << 0.005 << true;
        // The limit itself still counts as inaudible: 0.01 is stored but the store stays muted.
        QTest::newRow("0.01 stays muted") << 0.01 << 0.01 << true;
        QTest::newRow("0.02 unmutes") << 0.02 << 0.02 << false;
        QTest::newRow("above 1 is 1") << 1.5 << 1.0 << false;
        // The expected 0.3 and the mute are the starting values set in the test, so nothing at all
        // may change.
        QTest::newRow("not a number is ignored") << std::numeric_limits<double>::quiet_NaN() << 0.3 << true;
    }
    void volumeSlider()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        QFETCH(bool, muted);
        QTemporaryDir dir;
        // Kept in a temporary directory, so each row starts with empty preferences and leaves none
        // behind.
        Prefs prefs(dir.filePath(QStringLiteral("prefs.ini")));
        VolumeStore store(&prefs, [] { return QStringLiteral("Mute"); });
        store.setVolume(0.3);
        store.setMuted(true);
        VolumeInput::set(&store, value);
        QCOMPARE(store.volume(), stored);
        QCOMPARE(store.muted(), muted);
        // Kept in the preferences.
        VolumeStore again(&prefs, [] { return QString(); });
        // The second store shares only the Prefs object with the first, so its values must have
        // come through the preferences.
        QCOMPARE(again.volume(), stored);
        QCOMPARE(again.muted(), muted);
    }
};

// Supplies the application object that the QML items need.
QTEST_MAIN(TestPlayerWidgets)
#include "tst_playerwidgets.moc"
