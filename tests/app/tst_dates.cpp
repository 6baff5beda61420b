/*
 * Checks the date texts against a fixed time zone and fixed instants, so the results do not depend
 * on the machine or on when the tests run. Table rows feed the age and date tests, while the
 * missing-date test loops over both languages. Most calls pass the language as a flag; those
 * without it follow the setting made through L10n, which is shared state that has to be put back
 * after use.
 */
#include "dates.h"
#include "l10n.h"

#include <QtTest>
#include <ctime>
#include <limits>

class TestDates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Dates are shown in the system's time zone.
        qputenv("TZ", "America/Argentina/Buenos_Aires");
        // The C library keeps the zone it has read, so the new TZ value counts only after this
        // call. It has to come before the first conversion to local time.
        tzset();
    }

    void agoThresholds_data()
    {
        // Ages are cut to whole units, not rounded: 10000 minutes are 6.94 days and read as 6. The
        // rows sit on both sides of each change of unit, at 60 seconds, 60 minutes and 1440
        // minutes. A negative age is a date in the future.
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("es");
        QTest::addColumn<QString>("en");
        QTest::newRow("30 s") << qint64(30) << "recién" << "just now";
        QTest::newRow("59.9 s") << qint64(59) << "recién" << "just now";
        QTest::newRow("future") << qint64(-3600) << "recién" << "just now";
        QTest::newRow("1 min") << qint64(60) << "hace 1 min" << "1 min ago";
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << "hace 59 min" << "59 min ago";
        QTest::newRow("60 min") << qint64(60 * 60) << "hace 1 h" << "1 h ago";
        QTest::newRow("1439 min") << qint64(1439 * 60) << "hace 23 h" << "23 h ago";
        QTest::newRow("1440 min") << qint64(1440 * 60) << "hace 1 día" << "1 day ago";
        QTest::newRow("2879 min") << qint64(2879 * 60 + 59) << "hace 1 día" << "1 day ago";
        QTest::newRow("2880 min") << qint64(2880 * 60) << "hace 2 días" << "2 days ago";
        QTest::newRow("10000 min") << qint64(10000 * 60) << "hace 6 días" << "6 days ago";
    }
    void agoThresholds()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, es);
        QFETCH(QString, en);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        const QDateTime date = now.addSecs(-secondsAgo);
        QCOMPARE(agoText(date, now, false), es);
        QCOMPARE(agoText(date, now, true), en);
    }

    void missingOrCorruptDatesGiveADash()
    {
        const QString dash = QStringLiteral("\u2014");
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        for (bool en : {false, true}) {
            QCOMPARE(lumDate(QDateTime(), en), dash);
            QCOMPARE(lumTime(QDateTime(), en), dash);
            QCOMPARE(lumDateTime(QDateTime(), en), dash);
            QCOMPARE(agoText(QDateTime(), now, en), dash);
        }
        QCOMPARE(lumDateTime(std::optional<QDateTime>()), dash);
        QCOMPARE(agoText(std::optional<QDateTime>(), now), dash);
        // Ages that do not fit a 64-bit count (a corrupt date) read as missing.
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() + 1, Qt::UTC);
        // The two dates lie 2^64 - 3 milliseconds apart, about twice what a signed 64-bit count
        // can hold.
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() - 1, Qt::UTC);
        QCOMPARE(agoText(first, last, true), dash);
        // The reversed order gives a hugely negative age, which must also end as a dash and not as
        // the "just now" of an ordinary future date.
        QCOMPARE(agoText(last, first, true), dash);
    }

    void dateTextsInBothLanguages_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("esDateTime");
        QTest::addColumn<QString>("enDateTime");
        // 2024-09-05 18:07 UTC is 15:07 in Buenos Aires.
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 9, 5), QTime(18, 7), Qt::UTC)
                                   << "5 sept 2024 · 3:07 p.\u00a0m." << "Sep 5, 2024 · 3:07 PM";
        // Just after midnight local time, the day before in UTC terms differs.
        QTest::newRow("after midnight") << QDateTime(QDate(2025, 1, 1), QTime(3, 5), Qt::UTC)
                                        << "1 ene 2025 · 12:05 a.\u00a0m." << "Jan 1, 2025 · 12:05 AM";
    }
    void dateTextsInBothLanguages()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, esDateTime);
        QFETCH(QString, enDateTime);
        QCOMPARE(lumDateTime(date, false), esDateTime);
        QCOMPARE(lumDateTime(date, true), enDateTime);
        // The date and time texts, joined by the same separator, must equal the combined text.
        QCOMPARE(lumDate(date, true) + " · " + lumTime(date, true), enDateTime);

        L10n::setEnglish(true);
        QCOMPARE(lumDateTime(std::optional<QDateTime>(date)), enDateTime);
        // Besides testing Spanish, this leaves the shared setting at Spanish for the next row.
        L10n::setEnglish(false);
        QCOMPARE(lumDateTime(date), esDateTime);
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
