/*
 * Checks the panel's plain records without any network: how a server entry becomes a base address,
 * which promos are active at a given time, and how messages and whole configurations survive the
 * trip through JSON. Most tests take rows from a matching _data method, and each builds its
 * records on the spot. No state is shared, so tests and rows do not depend on their order.
 */
#include "panelrecords.h"

#include <QJsonDocument>
#include <QtTest>

class TestPanelRecords : public QObject
{
    Q_OBJECT
private slots:
    void base_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare host, port") << "tv.example.com" << "8080" << "http://tv.example.com:8080";
        QTest::newRow("http with port and path, empty port") << "http://tv.example.com:8000/panel/x.php" << ""
                                                             << "http://tv.example.com:8000";
        QTest::newRow("bare host, 443") << "tv.example.com" << "443" << "https://tv.example.com";
        // A scheme that is written out is kept whatever the port, and 80 is not the default for
        // https, so it stays visible.
        QTest::newRow("https with port 80") << "https://tv.example.com" << "80" << "https://tv.example.com:80";
        // Characters other than digits are removed and the rest is joined, so "80a80" becomes
        // 8080.
        QTest::newRow("port with letters") << "tv.example.com" << "80a80" << "http://tv.example.com:8080";
        QTest::newRow("no port anywhere") << "tv.example.com" << "" << "http://tv.example.com";
        QTest::newRow("capital scheme") << "HTTPS://tv.example.com/" << "" << "https://tv.example.com";
        QTest::newRow("http 80 dropped") << "http://tv.example.com" << "80" << "http://tv.example.com";
        QTest::newRow("whitespace") << "  tv.example.com \n" << " 25461 " << "http://tv.example.com:25461";
        QTest::newRow("query and fragment") << "http://h.example/a?b=1#c" << "81" << "http://h.example:81";
        QTest::newRow("user info stays") << "http://u:p@h.example" << "82" << "http://u:p@h.example:82";
        // The number exceeds any valid port, so the field is treated as if it held none and the
        // address keeps its own 8001.
        QTest::newRow("too large port keeps url port") << "http://h.example:8001" << "99999999999"
                                                       << "http://h.example:8001";
        QTest::newRow("non-ascii numeral keeps url port") << "http://h.example:8002" << "٨٠"
                                                          << "http://h.example:8002";
        // With no host there is nothing to attach a port to, so the text comes back as it was.
        QTest::newRow("no host") << "http://" << "80" << "http://";
        QTest::newRow("unparsable") << "exa mple.com" << "80" << "http://exa mple.com";
    }
    void base()
    {
        QFETCH(QString, url);
        QFETCH(QString, port);
        QFETCH(QString, expected);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((ServerInfo{"1", "n", url, port}.base()), expected);
    }

    // The start is inclusive and the end exclusive: at time 1000 a promo starting at 1000 is
    // shown, and one ending at 1000 is not. A bound that is absent, zero or negative is open.
    void activePromos_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("end");
        QTest::addColumn<bool>("active");
        // Must equal the time passed to activePromos in the test, as the rows are placed around
        // it.
        const qint64 now = 1000;
        QTest::newRow("open both") << QVariant() << QVariant() << true;
        QTest::newRow("zero both") << QVariant(0) << QVariant(0) << true;
        QTest::newRow("negative both") << QVariant(-5) << QVariant(-5) << true;
        QTest::newRow("start equals now") << QVariant(now) << QVariant() << true;
        QTest::newRow("start after now") << QVariant(now + 1) << QVariant() << false;
        QTest::newRow("end equals now") << QVariant() << QVariant(now) << false;
        QTest::newRow("end after now") << QVariant() << QVariant(now + 1) << true;
        QTest::newRow("window") << QVariant(now - 10) << QVariant(now + 10) << true;
    }
    void activePromos()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, end);
        QFETCH(bool, active);
        PanelConfig c;
        PromoInfo p{"a", "t", "i", {}, {}};
        // An invalid QVariant leaves the optional unset, which keeps the "open both" row distinct
        // from the row with explicit zeros.
        if (start.isValid())
            p.start = start.toLongLong();
        if (end.isValid())
            p.end = end.toLongLong();
        // The first promo has no bounds and is always active. The result therefore has one or two
        // entries, and its first entry shows that the order is kept.
        c.promos = {PromoInfo{"first", "", "", {}, {}}, p};
        const auto out = c.activePromos(1000);
        QCOMPARE(out.size(), active ? 2 : 1);
        QCOMPARE(out.first().id, QString("first"));
    }

    // Absent optionals are left out of the object, not written as null, and reading such an object
    // back must give an equal message. The second half repeats the trip with both fields set.
    void messageJsonLeavesOutAbsentFields()
    {
        PanelMessage m{7, 1, "hi", std::nullopt, 0, 0, std::nullopt};
        const QJsonObject o = m.toJson();
        QVERIFY(!o.contains("server"));
        QVERIFY(!o.contains("place"));
        QCOMPARE(PanelMessage::fromJson(o).value(), m);
        m.server = "s1";
        m.place = 2;
        QCOMPARE(PanelMessage::fromJson(m.toJson()).value(), m);
    }

    // Integers are carried as received: exactly, over the whole 64-bit range.
    void configIntegers_data()
    {
        QTest::addColumn<QByteArray>("generated");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        // The first whole number a double cannot hold. Passing through one would turn it into
        // 9007199254740992.
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993") << true << qint64(9007199254740993);
        QTest::newRow("2^62") << QByteArray("4611686018427387904") << true << (qint64(1) << 62);
        QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << true << std::numeric_limits<qint64>::min();
        QTest::newRow("2^63 - 1") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max();
        // Written as a real but whole in value, so it is accepted, unlike 1.5 below.
        QTest::newRow("integral real") << QByteArray("1.7e9") << true << qint64(1700000000);
        // One more than the largest 64-bit value; it must be refused and not wrapped or clamped.
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << false << qint64(0);
        QTest::newRow("fraction") << QByteArray("1.5") << false << qint64(0);
        QTest::newRow("text") << QByteArray("\"1\"") << false << qint64(0);
    }
    void configIntegers()
    {
        QFETCH(QByteArray, generated);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // The same text is used for generated and for a message id, so one row covers both places.
        // All the rest is valid, which leaves the number as the only reason to refuse.
        const QByteArray json = R"({"v":1,"servers":[],"promos":[],"messages":[{"id":)" + generated
                                + R"(,"type":1,"text":"t","start":0,"end":0}],"generated":)" + generated + "}";
        const auto c = PanelConfig::fromJson(json);
        QCOMPARE(c.has_value(), ok);
        if (!ok)
            return;
        QCOMPARE(c->generated, value);
        QCOMPARE(c->messages.first().id, value);
        // The second trip checks the writing side: toJson must also put out the integers without
        // rounding.
        const auto again = PanelConfig::fromJson(QJsonDocument(c->toJson()).toJson());
        QVERIFY(again);
        QCOMPARE(again->generated, value);
        QCOMPARE(again->messages.first().id, value);
    }
};

QTEST_GUILESS_MAIN(TestPanelRecords)
#include "tst_panelrecords.moc"
