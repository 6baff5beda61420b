/*
 * Drives MessagesUI over a running AppFixture: the screen tests publish messages through the
 * sample operator, refresh the remote configuration, build a screen and compare what its popup and
 * drawer show. The screen records seen, read and deleted ids in the fixture's AppState, so a
 * second screen on the same fixture starts from what the first one left. A screen is held in a
 * local of its test, so it is destroyed before cleanup resets the fixture it was built on. The
 * last tests check the helper functions for badge, tag and date texts.
 */
#include "appfixture.h"
#include "messagebook.h"
#include "messagesui.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

// The messages of one screen over the app state's seen, read and deleted sets.
class TestMessagesUI : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    static QJsonObject message(int id, int type = 0, const QString &server = QString(), qint64 start = 0)
    {
        QJsonObject m{{"id", id}, {"type", type}, {"text", QStringLiteral("Message %1").arg(id)},
                      {"start", double(start)}, {"end", 0}, {"place", 2}};
        // A null server leaves the key out altogether; an empty but non-null string would still be
        // written.
        if (!server.isNull())
            m.insert("server", server);
        return m;
    }
    // Publishes these messages (after sign-in, for every server) and loads them.
    void publish(const QList<int> &ids)
    {
        // The array replaces the whole "messages" value, so a later call must repeat the ids that
        // should stay: publish({1}) and then publish({1, 2, 3}) adds 2 and 3.
        QJsonArray list;
        for (int id : ids)
            list.append(message(id));
        QJsonObject c = f->op.config();
        c.insert("messages", list);
        f->op.setConfig(c);
        TestSupport::run(f->remote.refresh());
    }
    static QList<qint64> ids(const QList<PanelMessage> &list)
    {
        QList<qint64> out;
        for (const PanelMessage &m : list)
            out.append(m.id);
        return out;
    }
    std::unique_ptr<MessagesUI> ui()
    {
        return std::make_unique<MessagesUI>(f->app, f->remote, f->root.lang(), MessagesUI::Kind::After);
    }

private slots:
    // Qt Test runs this before each test function and each data row, so no ids carry over; if the
    // check fails here, the test itself is not run.
    void init()
    {
        f = std::make_unique<AppFixture>();
        QVERIFY(f->started);
    }
    void cleanup() { f.reset(); }

    void closingEarlyMarksTheWholeQueueSeen()
    {
        publish({1, 2, 3});
        auto m = ui();
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(ids(m->popup()), (QList<qint64>{1, 2, 3}));
        QCOMPARE(m->popupFooter(), QStringLiteral("1 of 3"));
        QCOMPARE(m->popupLast(), false);
        // Only message 1 of 3 has been on screen at this point, yet done() must mark all three.
        m->done();
        QVERIFY(m->popup().isEmpty());
        for (qint64 id : {1, 2, 3})
            QVERIFY(f->app.seenMsgs().contains(id));
        // A new screen pops nothing up again.
        QVERIFY(ui()->popup().isEmpty());
    }

    void nextMarksOneAtATime()
    {
        publish({1, 2, 3});
        auto m = ui();
        m->next();
        // next() marks the message being left, not the one it moves to: 1 is seen while 2 is
        // shown.
        QCOMPARE(f->app.seenMsgs(), (QSet<qint64>{1}));
        QCOMPARE(m->index(), 1);
        QCOMPARE(m->popupText(), QStringLiteral("Message 2"));
        QCOMPARE(m->popupFooter(), QStringLiteral("2 of 3"));
        m->next();
        QVERIFY(m->popupLast());
        QCOMPARE(f->app.seenMsgs(), (QSet<qint64>{1, 2}));
        // On the last message next() has nowhere to go, so it marks 3 and ends the popup.
        m->next();
        QVERIFY(m->popup().isEmpty());
        QCOMPARE(f->app.seenMsgs(), (QSet<qint64>{1, 2, 3}));
    }

    void messagesArrivingDuringAPopupQueueAfterIt()
    {
        publish({1});
        auto m = ui();
        QCOMPARE(ids(m->popup()), (QList<qint64>{1}));
        publish({1, 2, 3});
        QCOMPARE(ids(m->popup()), (QList<qint64>{1})); // the shown queue never changes
        QCOMPARE(m->popupFooter(), QString());         // one message without a start: no date
        m->next();
        // Once the old queue is through, a new one is built from what is unseen: 1 was marked by
        // next(), so 2 and 3 remain and the index restarts at 0.
        QCOMPARE(ids(m->popup()), (QList<qint64>{2, 3}));
        QCOMPARE(m->index(), 0);
    }

    void deletedWhileQueuedStillShows()
    {
        publish({1, 2});
        auto m = ui();
        m->remove(2);
        QCOMPARE(ids(m->list()), (QList<qint64>{1}));
        QCOMPARE(ids(m->popup()), (QList<qint64>{1, 2}));
        m->next();
        QCOMPARE(m->popupText(), QStringLiteral("Message 2"));
        QVERIFY(f->app.deletedMsgs().contains(2));
        // Reads the ids back from the preferences, so the deletion is checked as stored and not
        // just in memory.
        QCOMPARE(MessageBook::loadIds(&f->prefs, "lum.msg.deleted"), (QSet<qint64>{2}));
    }

    void openingTheDrawerMarksReadAndFixesTheNewRows()
    {
        publish({1, 2, 3});
        // Message 1 is read before the screen exists, so just 2 and 3 count as unread and as new.
        f->app.markRead({f->app.afterMessages().at(0)});
        auto m = ui();
        QCOMPARE(m->unread(), 2);
        QSignalSpy drawer(m.get(), &MessagesUI::drawerChanged);
        m->open();
        QVERIFY(m->drawer());
        QCOMPARE(drawer.size(), 1);
        // The new ids have to be taken before open() marks everything read; taken afterwards the
        // set would be empty, as unread() is already 0 here.
        QCOMPARE(m->newIds(), (QSet<qint64>{2, 3}));
        QCOMPARE(m->unread(), 0);
        for (qint64 id : {1, 2, 3})
            QVERIFY(f->app.readMsgs().contains(id));
        // A message arriving while the drawer is open shows at once, not new and not read,
        // and is queued for the popup, which shows once the drawer closes.
        m->done();
        publish({1, 2, 3, 4});
        QCOMPARE(m->count(), 4);
        QCOMPARE(m->newIds(), (QSet<qint64>{2, 3}));
        // Messages 1 to 3 were marked read by open(), which leaves only 4.
        QCOMPARE(m->unread(), 1);
        QCOMPARE(m->rows().at(3).toMap().value("isNew").toBool(), false);
        QCOMPARE(ids(m->popup()), (QList<qint64>{4}));
        QVERIFY(m->escape()); // closes the drawer first
        QVERIFY(!m->drawer());
        QCOMPARE(m->popupCount(), 1);
        // Opening again takes a fresh look at what is unread.
        m->open();
        // The set is rebuilt, not extended: 2 and 3 drop out because the first opening marked them
        // read.
        QCOMPARE(m->newIds(), (QSet<qint64>{4}));
    }

    void clearAllDeletesTheList()
    {
        publish({1, 2});
        auto m = ui();
        m->done();
        m->clearAll();
        QCOMPARE(m->count(), 0);
        QVERIFY(m->rows().isEmpty());
        QCOMPARE(f->app.deletedMsgs(), (QSet<qint64>{1, 2}));
    }

    void badge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("9") << 9 << "9";
        // 10 is the first count shown as "9+"; 9 still appears as itself.
        QTest::newRow("10") << 10 << "9+";
        QTest::newRow("300") << 300 << "9+";
    }
    void badge()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(badgeText(count), text);
    }

    void tagsAndDates()
    {
        const QList<ServerInfo> servers{{"s1", "Sample Server 1", "127.0.0.1", "1"}};
        Lang &lang = f->root.lang();
        PanelMessage m;
        m.type = 1;
        QCOMPARE(msgTag(m, servers, lang), QStringLiteral("Important notice"));
        m.type = 0;
        QCOMPARE(msgTag(m, servers, lang), QStringLiteral("Message from Lumora"));
        m.server = QStringLiteral("s1");
        QCOMPARE(msgTag(m, servers, lang), QStringLiteral("Notice for Sample Server 1"));
        // An id that is not in the server list leaves the name out, with no trailing space either.
        m.server = QStringLiteral("s9");
        QCOMPARE(msgTag(m, servers, lang), QStringLiteral("Notice for"));
        m.server = QString();
        m.type = 1;
        QCOMPARE(msgTag(m, servers, lang), QStringLiteral("Important notice"));

        // start is still 0 here, which stands for no date and gives an empty text.
        QCOMPARE(msgDate(m, true), QString());
        // The time is built as local time and formatted as local time, so the expected text holds
        // in any time zone.
        const QDateTime local(QDate(2026, 3, 5), QTime(14, 7));
        m.start = local.toSecsSinceEpoch();
        QCOMPARE(msgDate(m, true), QStringLiteral("5 Mar, 14:07"));
        QVERIFY(msgDate(m, false).startsWith(QStringLiteral("5 mar")));
        m.start = std::numeric_limits<qint64>::max(); // out of any calendar: still a text
        QVERIFY(!msgDate(m, true).isEmpty());
    }

    void drawerRowsJoinTagAndDate()
    {
        QJsonObject c = f->op.config();
        // The start lies a minute in the past, so the message has already begun and carries a
        // date. As that date changes with each run, only the tag and the separator are compared
        // below.
        c.insert("messages", QJsonArray{message(7, 1, QString(), QDateTime::currentSecsSinceEpoch() - 60)});
        f->op.setConfig(c);
        TestSupport::run(f->remote.refresh());
        auto m = ui();
        const QVariantMap row = m->rows().value(0).toMap();
        QVERIFY(row.value("line").toString().startsWith(QStringLiteral("Important notice · ")));
        QCOMPARE(row.value("text").toString(), QStringLiteral("Message 7"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The Q_OBJECT class is declared
// in a .cpp file, which is why its moc output has to be included at the end.
QTEST_GUILESS_MAIN(TestMessagesUI)
#include "tst_messagesui.moc"
