/*
 * Checks how Library keeps favourites and playback progress per account on top of Prefs. Qt Test
 * calls init before every test function and every data row; it empties the shared ini file and
 * attaches a new Library to s1_ana, so each starts with nothing stored. The tests act through the
 * Library, then look at its sets and maps, at the raw keys in Prefs, or at a second Library
 * reading the same Prefs.
 */
#include "library.h"
#include "prefs.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

class TestLibrary : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Declared before lib and so destroyed after it, because lib is given a raw pointer to this
    // object.
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Library> lib;

private slots:
    void init()
    {
        prefs = std::make_unique<Prefs>(dir.filePath("prefs.ini"));
        // dir lives as long as the test object, so the file still holds what the previous row
        // wrote; a leftover key would spoil the checks for keys that must be absent.
        for (const QString &k : prefs->keys())
            prefs->remove(k);
        lib = std::make_unique<Library>(prefs.get());
        lib->attach("s1_ana");
    }

    void keys()
    {
        QCOMPARE(Library::key(Section::Movies, 42), QString("movies:42"));
        QCOMPARE(Library::key(Section::Live, -3), QString("live:-3"));
    }

    void progressThresholds_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("written");
        QTest::newRow("30 s of 100 min") << 30.0 << 6000.0 << true << true;
        // The upper bound is inclusive: 950 / 1000 is 0.95 and is still stored.
        QTest::newRow("exactly 0.95") << 950.0 << 1000.0 << true << true;
        // The lower bound is exclusive: at 20 s no entry is made, yet both keys are written.
        QTest::newRow("exactly 20 s") << 20.0 << 1000.0 << false << true;
        QTest::newRow("96 %") << 960.0 << 1000.0 << false << true;
        QTest::newRow("zero duration") << 30.0 << 0.0 << false << false;
        QTest::newRow("negative duration") << 30.0 << -5.0 << false << false;
        QTest::newRow("NaN duration") << 30.0 << std::numeric_limits<double>::quiet_NaN() << false << false;
        QTest::newRow("infinite duration") << 30.0 << std::numeric_limits<double>::infinity() << false << false;
        QTest::newRow("NaN position") << std::numeric_limits<double>::quiet_NaN() << 100.0 << false << false;
    }
    void progressThresholds()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, stored);
        QFETCH(bool, written);
        lib->setProgress("movies:1", position, duration);
        QCOMPARE(lib->progress().contains("movies:1"), stored);
        QCOMPARE(lib->positions().contains("movies:1"), stored);
        if (stored) {
            QCOMPARE(lib->progress().value("movies:1"), position / duration);
            QCOMPARE(lib->positions().value("movies:1"), position);
        }
        // Tells a handled call from an ignored one: 960 of 1000 leaves no entry but writes both
        // keys, while a NaN duration writes neither.
        QCOMPARE(prefs->contains("lum.prog.s1_ana"), written);
        QCOMPARE(prefs->contains("lum.pos.s1_ana"), written);
    }

    void earlyPositionKeepsEarlierEntryAndFinishingClearsIt()
    {
        lib->setProgress("series:7", 300, 1000);
        // 15 s is below the lower bound, so the stored 300 stays. The later 1000 of 1000 gives a
        // ratio of 1, above 0.95, and removes the entry from both maps.
        lib->setProgress("series:7", 15, 1000);
        QCOMPARE(lib->positions().value("series:7"), 300.0);
        lib->setProgress("series:7", 1000, 1000);
        QVERIFY(!lib->positions().contains("series:7"));
        QVERIFY(!lib->progress().contains("series:7"));
    }

    void favouritesPerAccountSurviveReattach()
    {
        lib->toggleFav("live:1");
        lib->toggleFav("live:2");
        lib->toggleFav("live:2");
        QCOMPARE(lib->favs(), QSet<QString>{"live:1"});
        lib->setProgress("movies:5", 100, 1000);

        lib->attach("s2_bob");
        QVERIFY(lib->favs().isEmpty());
        QVERIFY(lib->progress().isEmpty());
        lib->toggleFav("movies:9");

        // A second Library has just Prefs to read from, so what it finds was really stored.
        Library again(prefs.get());
        again.attach("s1_ana");
        QCOMPARE(again.favs(), QSet<QString>{"live:1"});
        QCOMPARE(again.positions().value("movies:5"), 100.0);
        again.attach("s2_bob");
        QCOMPARE(again.favs(), QSet<QString>{"movies:9"});
    }

    void badStoredValuesReadAsEmpty()
    {
        // One element of the wrong type empties the whole value: "a" is not kept either.
        prefs->setString("lum.favs.x", R"(["a",1])");
        prefs->setString("lum.prog.x", R"({"a":0.5,"b":"0.2"})");
        prefs->setString("lum.pos.x", R"([1,2])");
        lib->attach("x");
        QVERIFY(lib->favs().isEmpty());
        QVERIFY(lib->progress().isEmpty());
        QVERIFY(lib->positions().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
