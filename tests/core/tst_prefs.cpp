/*
 * Checks stored settings by writing them through one Prefs object and reading them through
 * another, so the compared values have gone through the file. One test names its own file in a
 * temporary folder. The other takes the default location, moved away from the user's real settings
 * by Qt's test mode, and looks at the permission bits.
 */
#include "prefs.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

class TestPrefs : public QObject
{
    Q_OBJECT
private slots:
    void typedValuesSurviveAReopen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        {
            Prefs p(path);
            p.setString("lum.lang", "en");
            p.setString("lum.accounts", R"([{"a":"b,c"},"@x"])");
            p.setInteger("lum.engine", 2);
            p.setReal("lum.volume", 0.35);
            p.setBool("lum.muted", true);
            // The key must be absent after the reopen: a NaN is not stored, and readers get their
            // default.
            p.setReal("lum.nan", std::numeric_limits<double>::quiet_NaN());
            p.sync();
        }
        Prefs p(path);
        QCOMPARE(p.string("lum.lang").value_or(""), QString("en"));
        QCOMPARE(p.string("lum.accounts").value_or(""), QString(R"([{"a":"b,c"},"@x"])"));
        QCOMPARE(p.integer("lum.engine", 0), 2);
        QCOMPARE(p.real("lum.volume", 0), 0.35);
        QCOMPARE(p.boolean("lum.muted", false), true);
        QVERIFY(!p.contains("lum.nan"));
        // Without a default the result is an optional, and it is empty for text such as "en" that
        // is no number.
        QVERIFY(!p.integer("lum.lang"));
        QCOMPARE(p.keys("lum.m"), QStringList{"lum.muted"});
        p.remove("lum.engine");
        QVERIFY(!p.contains("lum.engine"));
    }

    // User names and servers live here: owner-only file in an owner-only folder.
    void fileIsOwnerOnly()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Lumora";
        QDir(folder).removeRecursively();
        {
            Prefs p;
            p.setString("lum.lang", "en");
            p.sync();
        }
        // Owner, group and others (the "user" bits only repeat one of them).
        const auto mode = [](const QString &path) { return int(QFile::permissions(path)) & 0x7077; };
        // In Qt's flags 0x4000, 0x2000 and 0x1000 are the owner's read, write and execute: the
        // folder has all three, the file 0x6000.
        QCOMPARE(mode(folder), 0x7000);
        QCOMPARE(mode(folder + "/prefs.ini"), 0x6000);
        QCOMPARE(Prefs().string("lum.lang", ""), QString("en"));
        QDir(folder).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
