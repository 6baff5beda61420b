// The section tiles' state, the promotions carousel and list, and the clock texts.
#include "carouselstate.h"
#include "clock.h"
#include "dates.h"
#include "lang.h"
#include "prefs.h"
#include "promolistmodel.h"
#include "remoteconfig.h"
#include "sectioncatalog.h"
#include "tilestate.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

// Each slot builds the objects it needs and passes in the time, a locale or a manual clock where
// the result depends on one. Rows named in a _data slot feed the slot of the same name.
class TestTiles : public QObject
{
    Q_OBJECT

    static SectionCatalog catalogOf(int movies, std::optional<QDateTime> updated = std::nullopt)
    {
        // Only the movie list is filled, so the number of items in the catalog equals the
        // argument. The update date stays absent unless a test gives one.
        SectionCatalog c;
        for (int i = 0; i < movies; ++i)
            c.movies.append(VodItem{});
        c.updated = updated;
        return c;
    }

private slots:
    void tileFillAndPercent_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("hasCatalog");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<double>("fill");
        QTest::addColumn<int>("percent");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no catalog") << false << false << 0.0 << false << 0.0 << 0;
        // An idle tile with a catalog is full whatever progress says, here 0.3. While busy, the
        // tile follows progress and is not ready, even if it already has a catalog.
        QTest::newRow("catalog, idle: full") << false << true << 0.3 << true << 1.0 << 100;
        QTest::newRow("downloading 0.42") << true << false << 0.42 << false << 0.42 << 42;
        // Cutting instead of rounding keeps 100 from showing before the fill reaches the end.
        QTest::newRow("0.999 truncates") << true << true << 0.999 << false << 0.999 << 99;
        // In binary floating point 0.29 * 100 comes out just under 29, so cutting the plain
        // product would give 28.
        QTest::newRow("0.29 is 29, not 28") << true << false << 0.29 << false << 0.29 << 29;
        QTest::newRow("NaN counts as 0") << true << true << nan << false << 0.0 << 0;
        // Infinity is treated as an unusable value and not as a large one: it gives 0, while 1.5
        // is limited to 1.
        QTest::newRow("infinity counts as 0") << true << false << inf << false << 0.0 << 0;
        QTest::newRow("below 0") << true << false << -0.5 << false << 0.0 << 0;
        QTest::newRow("above 1") << true << false << 1.5 << false << 1.0 << 100;
    }

    void tileFillAndPercent()
    {
        QFETCH(bool, busy);
        QFETCH(bool, hasCatalog);
        QFETCH(double, progress);
        const SectionCatalog c = catalogOf(2);
        // A null pointer stands for no catalog. The catalog has no update date, so the current
        // time does not affect what is compared here.
        const TileState s = tileState(busy, hasCatalog ? &c : nullptr, progress, QDateTime::currentDateTimeUtc(), true);
        QCOMPARE(s.busy, busy);
        QCOMPARE(s.has, hasCatalog);
        QTEST(s.ready, "ready");
        QTEST(s.fill, "fill");
        QTEST(s.percent, "percent");
    }

    void tileCountAndAge_data()
    {
        QTest::addColumn<int>("items");
        // QTest columns hold plain values, so -1 marks the absent date and is turned into an empty
        // optional in the test.
        QTest::addColumn<qint64>("ageSecs"); // -1: no date
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("showsAge");
        QTest::addColumn<bool>("gold");
        // Two days are 172800 seconds, and the age turns gold only beyond that, not at it.
        QTest::newRow("two days exactly: not gold") << 12345 << qint64(172800) << false << true << false;
        QTest::newRow("one second more: gold") << 12345 << qint64(172801) << false << true << true;
        QTest::newRow("fresh") << 3 << qint64(60) << false << true << false;
        QTest::newRow("no date: no age") << 3 << qint64(-1) << false << false << false;
        // At 500000 seconds the age is over five days and would be gold, but a busy tile shows no
        // age and so no gold.
        QTest::newRow("busy: no age") << 3 << qint64(500000) << true << false << false;
        // The count and the age are independent: an empty catalog hides its count but still tells
        // when it was updated.
        QTest::newRow("empty lists: no count") << 0 << qint64(10) << false << true << false;
    }

    void tileCountAndAge()
    {
        QFETCH(int, items);
        QFETCH(qint64, ageSecs);
        QFETCH(bool, busy);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        const SectionCatalog c = catalogOf(items, ageSecs < 0 ? std::nullopt : std::optional(now.addSecs(-ageSecs)));
        const TileState s = tileState(busy, &c, 0.5, now, true);
        // The tile formats with the system's locale, so the expected text is built the same way.
        // Fixed separators are tested in counts().
        QCOMPARE(s.countText, items > 0 ? QLocale::system().toString(qlonglong(items)) : QString());
        QTEST(!s.ageText.isEmpty(), "showsAge");
        QTEST(s.ageGold, "gold");
        // The wording is checked on the one-minute row alone, which has a date, so reading the
        // optional is valid.
        if (ageSecs == 60 && !busy)
            QCOMPARE(s.ageText, agoText(*c.updated, now, true));
    }

    void counts_data()
    {
        QTest::addColumn<qlonglong>("n");
        QTest::addColumn<QString>("es");
        QTest::addColumn<QString>("en");
        QTest::newRow("three digits") << 999ll << "999" << "999";
        // Spanish starts grouping at five digits, English at four: 1000 has no separator in
        // Spanish but 12345 does.
        QTest::newRow("four digits") << 1000ll << "1000" << "1,000";
        QTest::newRow("five digits") << 12345ll << "12.345" << "12,345";
        QTest::newRow("seven digits") << 1000001ll << "1.000.001" << "1,000,001";
        QTest::newRow("seven digits, high") << 9876543ll << "9.876.543" << "9,876,543";
        QTest::newRow("ten digits") << 1234567890ll << "1.234.567.890" << "1,234,567,890";
    }

    void counts()
    {
        QFETCH(qlonglong, n);
        QFETCH(QString, es);
        QFETCH(QString, en);
        QCOMPARE(groupedCount(n, QLocale(QLocale::Spanish, QLocale::Spain)), es);
        QCOMPARE(groupedCount(n, QLocale(QLocale::English, QLocale::UnitedStates)), en);
    }

    void carousel_data()
    {
        QTest::addColumn<int>("count");
        // A count is a single character, so a step can set 0 to 9. Each step needs its own entry
        // in indexes.
        QTest::addColumn<QString>("steps"); // t: tick, c: click, digits: a new count
        QTest::addColumn<QList<int>>("indexes"); // index after each step
        QTest::newRow("three wrap round") << 3 << "tctc" << QList<int>{1, 2, 0, 1};
        QTest::newRow("one: nothing moves") << 1 << "tcc" << QList<int>{0, 0, 0};
        QTest::newRow("none: nothing moves") << 0 << "tc" << QList<int>{0, 0};
        // When the list shrinks, an index still inside it is kept and one past the end goes back
        // to 0. With two items left, index 2 resets and index 1 stays.
        QTest::newRow("3 -> 2 at index 2 starts again") << 3 << "tt2" << QList<int>{1, 2, 0};
        QTest::newRow("3 -> 2 at index 1 stays") << 3 << "t2" << QList<int>{1, 1};
        QTest::newRow("growing keeps the index") << 2 << "t5t" << QList<int>{1, 1, 2};
        // Emptying the list resets the index, ticks on an empty list do nothing, and refilling
        // starts from the first item instead of the earlier position.
        QTest::newRow("to none and back") << 3 << "tt0t3" << QList<int>{1, 2, 0, 0, 0};
    }

    void carousel()
    {
        QFETCH(int, count);
        QFETCH(QString, steps);
        QFETCH(QList<int>, indexes);
        CarouselState cs;
        cs.setCount(count);
        QCOMPARE(cs.rotates(), count >= 2);
        for (int i = 0; i < steps.size(); ++i) {
            const QChar step = steps.at(i);
            if (step == 't')
                cs.tick();
            else if (step == 'c')
                cs.click();
            else
                cs.setCount(step.digitValue());
            QCOMPARE(cs.index(), indexes.at(i));
            // What is shown must stay inside the list after every step, also right after it
            // shrinks. An empty list has no valid position, so it is exempt.
            QVERIFY(cs.count() == 0 || cs.shown() < cs.count());
        }
    }

    // What a fade started by the move sees: a click fades in 0.4 s, a tick in 0.5 s.
    void clickFadesFasterThanATick()
    {
        CarouselState cs;
        cs.setCount(3);
        QList<int> fades;
        // The duration is read inside the signal handler, so it must already be set for this move
        // when indexChanged is emitted. Setting it afterwards would give each fade the duration of
        // the move before.
        connect(&cs, &CarouselState::indexChanged, this, [&] { fades << cs.fadeMs(); });
        cs.tick();
        cs.click();
        cs.click();
        cs.tick();
        // The sequence covers both changes of kind, so a click's shorter fade must not carry over
        // to the tick after it. With three items every move changes the index and emits once.
        QCOMPARE(fades, (QList<int>{500, 400, 400, 500}));
    }

    void clockTexts()
    {
        // Built in local time, so the expected texts hold in the machine's own zone. The 59
        // seconds show that minutes are cut, not rounded up to 09:06.
        const QDateTime at(QDate(2026, 12, 16), QTime(9, 5, 59), Qt::LocalTime);
        QCOMPARE(clockTimeText(at), QString("09:05"));
        QCOMPARE(clockTimeText(at.addSecs(14 * 3600)), QString("23:05"));
        QCOMPARE(clockDateText(at, true), QString("Wed, Dec 16"));
        // Spanish: weekday, day, month, every word capitalised.
        const QString es = clockDateText(at, false);
        // The check leaves open what stands between weekday and day, such as a dot or comma.
        QVERIFY2(es.startsWith(QString::fromUtf8("Mié")) && es.contains(" 16 Dic"), qPrintable(es));

        // The texts follow the injected clock and the language.
        QTemporaryDir dir;
        Prefs prefs(dir.filePath("prefs.ini"));
        ManualClock clock(at.toMSecsSinceEpoch());
        Lang lang(prefs, {"en-US"}, &clock);
        QCOMPARE(lang.clockTime(), QString("09:05"));
        QCOMPARE(lang.clockDate(), QString("Wed, Dec 16"));
        // One day and one hour move both texts: 09:05 becomes 10:05, and Wednesday the 16th
        // becomes Thursday the 17th.
        clock.advanceSecs(86400 + 3600);
        QCOMPARE(lang.clockTime(), QString("10:05"));
        QCOMPARE(lang.clockDate(), QString("Thu, Dec 17"));
        lang.toggle();
        QVERIFY(lang.clockDate().startsWith("Jue"));
    }

    void promoListFollowsTimeAndConfiguration()
    {
        QTemporaryDir dir;
        const qint64 now = 1'800'000'000;
        // A missing limit leaves its key out of the object instead of writing a null. JSON numbers
        // are doubles, which hold these second counts exactly.
        auto promo = [](const char *id, std::optional<qint64> start, std::optional<qint64> end) {
            QJsonObject o{{"id", id}, {"title", QString("T") + id}, {"image", "https://img.example/" + QString(id)}};
            if (start)
                o.insert("start", double(*start));
            if (end)
                o.insert("end", double(*end));
            return o;
        };
        // Relative to now, "open" has no limits, "later" starts after 30 seconds, "gone" ended a
        // second ago and "ending" has 90 seconds left.
        const QJsonObject config{{"v", 1},
                                 {"generated", 1},
                                 {"servers", QJsonArray{}},
                                 {"messages", QJsonArray{}},
                                 {"promos", QJsonArray{promo("open", std::nullopt, std::nullopt),
                                                       promo("later", now + 30, std::nullopt),
                                                       promo("gone", std::nullopt, now - 1),
                                                       promo("ending", 0, now + 90)}}};
        QFile f(dir.filePath("panel-config.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QJsonDocument(config).toJson()) > 0);
        // The file has to be complete on disk before RemoteConfig is built, because the promotions
        // expected below come from it.
        f.close();

        QNetworkAccessManager nam;
        // The clock counts milliseconds, while the start and end of a promotion are in seconds.
        ManualClock clock(now * 1000);
        RemoteConfig remote(&nam, AppConfig::fromBuild(), dir.path(), &clock);
        PromoListModel promos(&remote, &clock);
        // The tester watches the model from here on and reports broken signals or indexes as test
        // failures.
        QAbstractItemModelTester tester(&promos, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto ids = [&] {
            QStringList out;
            for (int i = 0; i < promos.rowCount(); ++i)
                out << promos.data(promos.index(i), PromoListModel::PromoIdRole).toString();
            return out;
        };
        QCOMPARE(ids(), (QStringList{"open", "ending"}));
        QCOMPARE(promos.data(promos.index(0), PromoListModel::ImageRole).toUrl(), QUrl("https://img.example/open"));
        QCOMPARE(promos.data(promos.index(0), PromoListModel::TitleRole).toString(), QString("Topen"));

        // The list is read again every minute (here shortened).
        promos.setRereadMs(20);
        // The spies are created after the first fill, so they record just the changes made from
        // here on.
        QSignalSpy count(&promos, &PromoListModel::countChanged);
        QSignalSpy reset(&promos, &QAbstractItemModel::modelReset);
        clock.advanceSecs(60);
        // The timer runs in real time while the clock moves only by hand, so the macro keeps the
        // event loop going until a reread sees the new time. At 60 seconds "later" has started and
        // "ending" still has 30 seconds left.
        QTRY_COMPARE_WITH_TIMEOUT(ids(), (QStringList{"open", "later", "ending"}), 5000);
        // The timer may fire several times while waiting, but the count changes once, from 2 to 3.
        QCOMPARE(count.size(), 1);
        // Reading again with nothing changed leaves the list alone.
        promos.reread();
        QCOMPARE(reset.size(), 1);
        clock.advanceSecs(60);
        promos.reread();
        // At 120 seconds "ending" is past its limit of 90 and drops out.
        QCOMPARE(ids(), (QStringList{"open", "later"}));
    }
};

QTEST_GUILESS_MAIN(TestTiles)
#include "tst_tiles.moc"
