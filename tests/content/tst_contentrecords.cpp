#include "contentrecords.h"
#include "jsondoc.h"

#include <QSet>
#include <QtTest>
#include <simdjson.h>

namespace {

template <typename T>
std::optional<QList<T>> readBack(const QByteArray &json)
{
    const auto doc = JsonDoc::parse(json);
    if (!doc)
        return std::nullopt;
    return T::listFromJson(doc->root());
}

template <typename T>
QByteArray written(const QList<T> &list)
{
    QByteArray out;
    T::writeList(out, list);
    return out;
}

const QString Awkward = QStringLiteral("Quote \" back\\slash \n\t\x01 ñ 😀 </script>");

} // namespace

class TestContentRecords : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        const QList<Category> cats{{"1", "Acción"}, {"", Awkward}};
        QCOMPARE(readBack<Category>(written(cats)), cats);

        const QList<LiveChannel> live{{7, 3, Awkward, "http://x/a.png", "12", "canal.es", true},
                                      {9, 0, "", "", "", "", false}};
        QCOMPARE(readBack<LiveChannel>(written(live)), live);

        const QList<VodItem> vod{{1'000'001, "Película", "", "1001", "7.3", "mkv", 1'690'000'000},
                                 {std::numeric_limits<qint64>::max(), Awkward, "i", "c", "", "mp4", -5}};
        QCOMPARE(readBack<VodItem>(written(vod)), vod);

        const QList<SeriesItem> series{{4, "Serie", "c.jpg", "2001", "8", Awkward, "2015", 1'600'000'000},
                                       {5, "", "", "", "", "", "", std::nullopt},
                                       {6, "", "", "", "", "", "", 0}};
        QCOMPARE(readBack<SeriesItem>(written(series)), series);
    }

    void writesKeysInOrder()
    {
        QByteArray out;
        VodItem{5, "n", "i", "c", "r", "mp4", 9}.writeJson(out);
        QCOMPARE(out, QByteArray(R"({"id":5,"name":"n","icon":"i","categoryId":"c","rating":"r","ext":"mp4","added":9})"));
        out.clear();
        LiveChannel{1, 2, "n", "i", "c", "e", false}.writeJson(out);
        QCOMPARE(out, QByteArray(R"({"id":1,"num":2,"name":"n","icon":"i","categoryId":"c","epgId":"e","hasArchive":false})"));
    }

    void seriesAddedAbsentIsNotZero()
    {
        const SeriesItem absent{5, "n", "", "", "", "", "", std::nullopt};
        SeriesItem zero = absent;
        zero.added = 0;
        QVERIFY(absent != zero);
        QVERIFY(qHash(absent) != qHash(zero));

        QByteArray a, z;
        absent.writeJson(a);
        zero.writeJson(z);
        QVERIFY(!a.contains("added"));
        QVERIFY(z.endsWith(",\"added\":0}"));
        QCOMPARE(readBack<SeriesItem>("[" + a + "]")->first(), absent);
        QCOMPARE(readBack<SeriesItem>("[" + z + "]")->first(), zero);
    }

    void strictReading_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");

        QTest::newRow("category ok, key order free, unknown key") << "category"
            << QByteArray(R"([{"name":"n","x":[1],"id":"1"}])") << true;
        QTest::newRow("category id as number") << "category" << QByteArray(R"([{"id":1,"name":"n"}])") << false;
        QTest::newRow("category without name") << "category" << QByteArray(R"([{"id":"1"}])") << false;
        QTest::newRow("not an array") << "category" << QByteArray(R"({"id":"1","name":"n"})") << false;
        QTest::newRow("one bad element spoils the list") << "category"
            << QByteArray(R"([{"id":"1","name":"n"},3])") << false;

        const QByteArray live = R"({"id":1,"num":2,"name":"n","icon":"","categoryId":"","epgId":"")";
        QTest::newRow("live ok") << "live" << "[" + live + ",\"hasArchive\":true}]" << true;
        QTest::newRow("live without hasArchive") << "live" << "[" + live + "}]" << false;
        QTest::newRow("live hasArchive as 1") << "live" << "[" + live + ",\"hasArchive\":1}]" << false;
        QTest::newRow("live id as fraction") << "live"
            << QByteArray(R"([{"id":1.5,"num":2,"name":"n","icon":"","categoryId":"","epgId":"","hasArchive":true}])") << false;

        QTest::newRow("vod id as text") << "vod"
            << QByteArray(R"([{"id":"5","name":"","icon":"","categoryId":"","rating":"","ext":"mp4","added":0}])") << false;
        QTest::newRow("vod rating null") << "vod"
            << QByteArray(R"([{"id":5,"name":"","icon":"","categoryId":"","rating":null,"ext":"mp4","added":0}])") << false;

        const QByteArray series = R"({"id":1,"name":"","cover":"","categoryId":"","rating":"","plot":"","year":"")";
        QTest::newRow("series without added") << "series" << "[" + series + "}]" << true;
        QTest::newRow("series added null") << "series" << "[" + series + ",\"added\":null}]" << true;
        QTest::newRow("series added as text") << "series" << "[" + series + ",\"added\":\"5\"}]" << false;
        QTest::newRow("series without year") << "series"
            << QByteArray(R"([{"id":1,"name":"","cover":"","categoryId":"","rating":"","plot":""}])") << false;
    }

    void strictReading()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        bool got = false;
        if (record == "category")
            got = readBack<Category>(json).has_value();
        else if (record == "live")
            got = readBack<LiveChannel>(json).has_value();
        else if (record == "vod")
            got = readBack<VodItem>(json).has_value();
        else
            got = readBack<SeriesItem>(json).has_value();
        QCOMPARE(got, reads);
    }

    void seriesWithoutAddedReadsAbsent()
    {
        const auto list = readBack<SeriesItem>(
            R"([{"id":1,"name":"","cover":"","categoryId":"","rating":"","plot":"","year":"","added":null}])");
        QVERIFY(list);
        QVERIFY(!list->first().added.has_value());
    }

    void equalRecordsHashEqually()
    {
        const Episode a{1, 2, 3, "t", "mkv", "45", "p"};
        Episode b = a;
        QCOMPARE(qHash(a, 7), qHash(b, 7));
        b.plot = "q";
        QVERIFY(a != b);
        QSet<VodItem> set{VodItem{1, "a", "", "", "", "mp4", 0}, VodItem{1, "a", "", "", "", "mp4", 0}};
        QCOMPARE(set.size(), 1);
        QCOMPARE(qHash(Credentials{"u", "p"}), qHash(Credentials{"u", "p"}));
    }
};

QTEST_GUILESS_MAIN(TestContentRecords)
#include "tst_contentrecords.moc"
