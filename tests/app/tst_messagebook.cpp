/*
 * Checks which panel messages are shown, how lists of message ids are stored, and how a contact
 * number becomes a display text and a chat link. Messages pass through filters for place, time
 * window, server and deletion; after() also puts inbox messages ahead of configured ones. The
 * selection tests pass in the current time, and the storage test keeps its preferences in a
 * temporary directory.
 */
#include "messagebook.h"
#include "prefs.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Place comes second here because most tests vary it, though it is the last field of PanelMessage.
// A start or end of 0 means no limit on that side.
PanelMessage msg(qint64 id, std::optional<qint64> place, std::optional<QString> server = std::nullopt,
                 qint64 start = 0, qint64 end = 0)
{
    return PanelMessage{id, 0, QStringLiteral("m%1").arg(id), server, start, end, place};
}
QList<qint64> ids(const QList<PanelMessage> &l)
{
    QList<qint64> out;
    for (const auto &m : l)
        out << m.id;
    return out;
}
constexpr qint64 Now = 1'000'000;
} // namespace

class TestMessageBook : public QObject
{
    Q_OBJECT
private slots:
    void byPlace_data()
    {
        // An absent place and 0 show on both sides, 1 only before and 2 only after. Other numbers,
        // negative ones included, show nowhere.
        QTest::addColumn<QVariant>("place");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("absent") << QVariant() << true << true;
        QTest::newRow("0") << QVariant(0) << true << true;
        QTest::newRow("1") << QVariant(1) << true << false;
        QTest::newRow("2") << QVariant(2) << false << true;
        QTest::newRow("3") << QVariant(3) << false << false;
        QTest::newRow("-1") << QVariant(-1) << false << false;
    }
    void byPlace()
    {
        QFETCH(QVariant, place);
        QFETCH(bool, before);
        QFETCH(bool, after);
        const std::optional<qint64> p = place.isValid() ? std::optional<qint64>(place.toLongLong()) : std::nullopt;
        const QList<PanelMessage> config{msg(1, p)};
        QCOMPARE(MessageBook::before(config, {}, {}, Now).size(), before ? 1 : 0);
        QCOMPARE(MessageBook::after({}, config, QString("s1"), {}, Now).size(), after ? 1 : 0);
    }

    void byWindowServerAndDeletion()
    {
        // The window includes its start and excludes its end: message 3 starts exactly at Now and
        // shows, while message 2 ends exactly at Now and does not.
        const QList<PanelMessage> config{
            msg(1, 0, std::nullopt, Now + 1, 0),   // not yet
            msg(2, 0, std::nullopt, 0, Now),       // just ended
            msg(3, 0, std::nullopt, Now, Now + 1), // just started
            msg(4, 0, QString("s9")),              // a server nobody uses
            msg(5, 0, QString("s1")),
            msg(6, 0, QString("")),                // empty server: everyone
            msg(7, 0),                             // deleted
        };
        const QSet<qint64> deleted{7};
        QCOMPARE(ids(MessageBook::before(config, {"s1"}, deleted, Now)), (QList<qint64>{3, 5, 6}));
        // With no server known, messages bound to one are left out and those for everyone remain.
        // before() takes a set of servers, after() at most one.
        QCOMPARE(ids(MessageBook::before(config, {}, deleted, Now)), (QList<qint64>{3, 6}));
        QCOMPARE(ids(MessageBook::after({}, config, QString("s9"), deleted, Now)), (QList<qint64>{3, 4, 6}));
        QCOMPARE(ids(MessageBook::after({}, config, std::nullopt, deleted, Now)), (QList<qint64>{3, 6}));
    }

    void inboxFirstAndWins()
    {
        PanelMessage inboxCopy = msg(5, 99, QString("elsewhere")); // place and server not tested for the inbox
        inboxCopy.text = "inbox";
        // Message 8 has place 1, which would keep a configured message out of after(), yet it
        // shows because it is in the inbox. Message 9 shows that the time window still applies
        // there.
        const QList<PanelMessage> inbox{msg(8, 1), inboxCopy, msg(9, 0, std::nullopt, 0, Now - 1)};
        const QList<PanelMessage> config{msg(4, 0), msg(5, 0)};
        const auto out = MessageBook::after(inbox, config, QString("s1"), {}, Now);
        // Inbox messages keep their order, then come the configured ones whose id is not in the
        // inbox. Id 5 is in both and appears once, with the inbox text.
        QCOMPARE(ids(out), (QList<qint64>{8, 5, 4}));
        QCOMPARE(out[1].text, QString("inbox"));
    }

    void storedIdsKeepThe300Greatest()
    {
        QTemporaryDir dir;
        Prefs prefs(dir.filePath("p.ini"));
        QSet<qint64> set;
        for (qint64 i = 1; i <= 301; ++i)
            set.insert(i);
        // A QSet has no order, so saving must pick by value: of 1 to 301, only 1 is dropped.
        MessageBook::saveIds(&prefs, "lum.msg.seen", set);
        const QSet<qint64> back = MessageBook::loadIds(&prefs, "lum.msg.seen");
        QCOMPARE(back.size(), 300);
        QVERIFY(!back.contains(1));
        QVERIFY(back.contains(301));

        // One element that is not a number discards the whole list; 1 and 3 are not rescued.
        prefs.setString("lum.msg.read", R"([1,"2",3])");
        QVERIFY(MessageBook::loadIds(&prefs, "lum.msg.read").isEmpty());
        prefs.setString("lum.msg.read", R"(not json)");
        QVERIFY(MessageBook::loadIds(&prefs, "lum.msg.read").isEmpty());
    }

    void whatsappNumberAndPretty_data()
    {
        QTest::addColumn<QVariant>("configured");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("pretty");
        // Only two shapes are grouped here: eleven digits starting with 1, and eleven starting
        // with 506. The twelve-digit row starts with 1 too but just gets a plus sign.
        QTest::newRow("US") << QVariant("+1 (305) 555-1234") << "13055551234" << "+1 (305) 555-1234";
        QTest::newRow("CR") << QVariant("506 8888-7777") << "50688887777" << "+506 8888-7777";
        QTest::newRow("ten digits") << QVariant("5491122334") << "5491122334" << "+5491122334";
        QTest::newRow("12 starting with 1") << QVariant("130555512345") << "130555512345" << "+130555512345";
        QTest::newRow("empty") << QVariant("") << "5490000000000" << "+5490000000000";
        QTest::newRow("absent") << QVariant() << "5490000000000" << "+5490000000000";
        // These are digits in Unicode but not in ASCII. They are dropped, nothing is left, and the
        // fallback number is used as for an empty setting.
        QTest::newRow("arabic numerals only") << QVariant("٥٤٩") << "5490000000000" << "+5490000000000";
    }
    void whatsappNumberAndPretty()
    {
        QFETCH(QVariant, configured);
        QFETCH(QString, number);
        QFETCH(QString, pretty);
        const std::optional<QString> c = configured.isValid() ? std::optional<QString>(configured.toString()) : std::nullopt;
        const QString n = WhatsApp::number(c, "5490000000000");
        QCOMPARE(n, number);
        QCOMPARE(WhatsApp::pretty(n), pretty);
    }

    void whatsappLinkEncodesEverythingButUnreserved()
    {
        const QUrl url = WhatsApp::link("https://wa.me/", "5491100", "Hola, renovar a&b+c=d ñ/?#", "1");
        QVERIFY(url.isValid());
        // The default form of toString() decodes some escapes for reading, so the fully encoded
        // form is needed to see what is sent. A bare "&" would end the text parameter, and a bare
        // "#" would start the fragment.
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QString("https://wa.me/5491100?text=Hola%2C%20renovar%20a%26b%2Bc%3Dd%20%C3%B1%2F%3F%23"));
        QCOMPARE(QUrlQuery(url).queryItemValue("text", QUrl::FullyDecoded), QString("Hola, renovar a&b+c=d ñ/?#"));
    }
};

QTEST_GUILESS_MAIN(TestMessageBook)
#include "tst_messagebook.moc"
