#include "prefs.h"
#include "savedaccount.h"
#include "sectioncatalog.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSectionCatalog : public QObject
{
    Q_OBJECT
private slots:
    void fileRoundTrip()
    {
        SectionCatalog c;
        c.categories = {{"1", "Acción \"HD\""}, {"2", "Niños/Kids"}};
        VodItem m;
        m.id = 7;
        m.name = "Película ñ \\ \n";
        m.icon = "http://img.example/a.jpg";
        m.categoryId = "1";
        m.rating = "7.5";
        m.ext = "mkv";
        m.added = 1700000000;
        c.movies = {m};
        c.updated = QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, Qt::UTC);
        const auto back = SectionCatalog::fromFile(c.toFile());
        QVERIFY(back);
        QCOMPARE(back->categories, c.categories);
        QCOMPARE(back->movies, c.movies);
        QVERIFY(back->live.isEmpty() && back->series.isEmpty());
        QCOMPARE(back->updated->toMSecsSinceEpoch(), c.updated->toMSecsSinceEpoch());
    }

    void fileReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hasDate");
        const QByteArray arrays = R"("categories":[],"live":[],"movies":[],"series":[])";
        QTest::newRow("no date") << "{" + arrays + "}" << true << false;
        QTest::newRow("null date") << "{" + arrays + R"(,"updated":null})" << true << false;
        QTest::newRow("integer date") << "{" + arrays + R"(,"updated":700000000})" << true << true;
        QTest::newRow("unknown key") << "{" + arrays + R"(,"extra":{"x":1}})" << true << false;
        QTest::newRow("date as text") << "{" + arrays + R"(,"updated":"7"})" << false << false;
        QTest::newRow("missing array") << QByteArray(R"({"categories":[],"live":[],"movies":[]})") << false << false;
        QTest::newRow("bad element") << QByteArray(R"({"categories":[{"id":1,"name":"x"}],"live":[],"movies":[],"series":[]})") << false << false;
        QTest::newRow("not json") << QByteArray("{\"categories\":[") << false << false;
        QTest::newRow("array at top") << QByteArray("[]") << false << false;
    }
    void fileReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(bool, hasDate);
        const auto c = SectionCatalog::fromFile(json);
        QCOMPARE(c.has_value(), ok);
        if (c)
            QCOMPARE(c->updated.has_value(), hasDate);
    }

    void autoUpdateMode()
    {
        QTemporaryDir dir;
        Prefs prefs(dir.filePath("p.ini"));
        QCOMPARE(AutoUpdate::mode(prefs), AutoUpdate::Mode::Day);
        for (auto [text, mode] : {std::pair{"week", AutoUpdate::Mode::Week}, {"manual", AutoUpdate::Mode::Manual},
                                  {"day", AutoUpdate::Mode::Day}, {"hourly", AutoUpdate::Mode::Day}}) {
            prefs.setString("lum.autoupd", text);
            QCOMPARE(AutoUpdate::mode(prefs), mode);
        }
        AutoUpdate::setMode(prefs, AutoUpdate::Mode::Week);
        QCOMPARE(prefs.string("lum.autoupd", ""), QString("week"));
    }
};

QTEST_GUILESS_MAIN(TestSectionCatalog)
#include "tst_sectioncatalog.moc"
