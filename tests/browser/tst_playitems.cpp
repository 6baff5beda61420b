/*
 * Checks the items built from a session and catalog records: their addresses, keys, subtitles and,
 * for episodes, the `next` function that makes the following item on demand. The helpers give a
 * fixed session and a two-season series, and `chain` follows `next` to the end so that a whole run
 * can be compared as a list of titles. The addresses are only composed and compared, never opened.
 */
#include "playitems.h"

#include <QtTest>

// The items the browser hands to the player: a movie, an episode with its
// chain through the seasons, and a live channel.
class TestPlayItems : public QObject
{
    Q_OBJECT

    static Session session()
    {
        Session s;
        // The password holds a character that would split the path: the slash has to come out as
        // %2F, while the plus stays as it is, giving p+ss%2F1 in the addresses below.
        s.creds = {"ana", "p+ss/1"};
        s.server = ServerInfo{"s1", "One", "http://tv.example.com", "8080"};
        return s;
    }
    static Episode ep(qint64 id, qint64 season, qint64 number, QString title = {})
    {
        // Only a null title, the default, is replaced by one such as "Ep 1x2". An empty but
        // non-null "" is kept, which is how `chainEdgeCases` makes an untitled episode.
        return Episode{id, season, number, title.isNull() ? QString("Ep %1x%2").arg(season).arg(number) : title,
                       "mkv", "45 min", ""};
    }
    // Seasons [1, 2]: 1-3 in season 1, 1-2 in season 2.
    static SeriesDetail twoSeasons()
    {
        SeriesDetail d;
        d.seasons = {1, 2};
        d.episodes[1] = {ep(11, 1, 1), ep(12, 1, 2), ep(13, 1, 3)};
        d.episodes[2] = {ep(21, 2, 1), ep(22, 2, 2)};
        return d;
    }
    // The titles reached by following `next` from an item.
    static QStringList chain(std::optional<PlayItem> item)
    {
        // The starting item's title is included. The walk ends at an item without `next` or when
        // `next` returns nothing; a chain that came back on itself would never end here.
        QStringList out;
        while (item) {
            out << item->title;
            item = item->next ? item->next() : std::nullopt;
        }
        return out;
    }

private slots:
    void movie()
    {
        const VodItem m{77, "Dark River", "", "1", "7.5", "mp4", 0};
        // The empty third part must leave no trailing separator: "Movie", "2019" and "" give
        // "Movie · 2019".
        const auto a = PlayItems::movie(session(), m, PlayItems::movieSubtitle("Movie", "2019", ""), 4.5);
        QVERIFY(a);
        QCOMPARE(a->url, QUrl("http://tv.example.com:8080/movie/ana/p+ss%2F1/77.mp4"));
        QVERIFY(!a->altURL);
        QCOMPARE(a->title, QString("Dark River"));
        QCOMPARE(a->key, QString("movies:77"));
        QCOMPARE(a->isLive, false);
        QCOMPARE(a->startAt, 4.5);
        QCOMPARE(a->subtitle, QString("Movie · 2019"));
        QVERIFY(a->channels.isEmpty());
        QCOMPARE(a->streamId, 0);
        QVERIFY(!a->next);
        // The same movie again is another item; a copy stays equal after its start moves.
        const auto b = PlayItems::movie(session(), m, QString(), 0);
        // Equality goes by which item it is and not by its content: two builds from the same movie
        // differ, while a copy with another `startAt` is still equal.
        QVERIFY(*a != *b);
        PlayItem copy = *a;
        copy.startAt = 600;
        QVERIFY(copy == *a);
    }

    void noSessionNoItem()
    {
        // Without a session each of the three builders returns nothing, rather than an item with a
        // partial address.
        QVERIFY(!PlayItems::movie(std::nullopt, VodItem{1, "x"}, QString(), 0));
        QVERIFY(!PlayItems::episode(std::nullopt, "S", ep(11, 1, 1), twoSeasons(), 0, "Episode"));
        QVERIFY(!PlayItems::live(std::nullopt, LiveChannel{1, 1, "x"}, {}, "Channel"));
    }

    void noAddressNoItem()
    {
        Session s = session();
        // Here a session exists but no address can be made from its server, and the result is
        // again no item.
        s.server.url = "not a server";
        s.server.port = "";
        QVERIFY(!PlayItems::movie(s, VodItem{1, "x", "", "", "", "mp4"}, QString(), 0));
        QVERIFY(!PlayItems::live(s, LiveChannel{1, 1, "x"}, {}, "Channel"));
    }

    void episodeChain()
    {
        const SeriesDetail all = twoSeasons();
        // Episode 13 closes season 1, so its `next` has to cross into season 2 and give 21. The
        // 600 seconds belong to this item only; the one that follows starts at 0.
        const auto item = PlayItems::episode(session(), "Mirror", ep(13, 1, 3), all, 600, "Episode");
        QVERIFY(item);
        QCOMPARE(item->startAt, 600.0);
        QCOMPARE(item->key, QString("series:13"));
        QCOMPARE(item->subtitle, QString("Mirror · T1 · E3"));
        QCOMPARE(item->url, QUrl("http://tv.example.com:8080/series/ana/p+ss%2F1/13.mkv"));
        QVERIFY(item->next);
        const auto next = item->next();
        QVERIFY(next);
        QCOMPARE(next->key, QString("series:21"));
        QCOMPARE(next->startAt, 0.0);
        QCOMPARE(next->subtitle, QString("Mirror · T2 · E1"));
        // Each call builds a fresh item.
        QVERIFY(*item->next() != *next);
        QCOMPARE(chain(item), QStringList({"Ep 1x3", "Ep 2x1", "Ep 2x2"}));
        // The last episode has no next.
        QVERIFY(!PlayItems::episode(session(), "Mirror", ep(22, 2, 2), all, 0, "Episode")->next);
    }

    void chainEdgeCases()
    {
        SeriesDetail zeroFirst;
        // Season 0 is a season like the others and must not be taken for "none": the chain goes
        // from 0x1 to 1x1.
        zeroFirst.seasons = {0, 1};
        zeroFirst.episodes[0] = {ep(1, 0, 1)};
        zeroFirst.episodes[1] = {ep(2, 1, 1)};
        QCOMPARE(chain(PlayItems::episode(session(), "S", ep(1, 0, 1), zeroFirst, 0, "Episode")),
                 QStringList({"Ep 0x1", "Ep 1x1"}));

        SeriesDetail gap;
        // Season 2 is listed but has no episodes, and the chain through season 3 must come out
        // whole all the same.
        gap.seasons = {2, 3};
        gap.episodes[3] = {ep(31, 3, 1), ep(32, 3, 2)};
        QCOMPARE(chain(PlayItems::episode(session(), "S", ep(31, 3, 1), gap, 0, "Episode")),
                 QStringList({"Ep 3x1", "Ep 3x2"}));

        // An episode the server lists twice is played once: the chain goes on past it and ends.
        SeriesDetail twice;
        // The ids are 1, 2, 2, 3. Looking up id 2 and stepping one place would land on 2 again,
        // without end.
        twice.seasons = {1};
        twice.episodes[1] = {ep(1, 1, 1), ep(2, 1, 2), ep(2, 1, 2), ep(3, 1, 3)};
        QCOMPARE(chain(PlayItems::episode(session(), "S", ep(2, 1, 2), twice, 0, "Episode")),
                 QStringList({"Ep 1x2", "Ep 1x3"}));

        // An episode that is not in the list has no next; an untitled one is named by its number.
        const auto stray = PlayItems::episode(session(), "S", ep(99, 1, 7, ""), twoSeasons(), 0, "Episode");
        QVERIFY(stray);
        QVERIFY(!stray->next);
        QCOMPARE(stray->title, QString("Episode 7"));
    }

    void theChainHoldsCopies()
    {
        std::optional<PlayItem> item;
        {
            // The session, series and name are changed and then go out of scope before `next` is
            // called. The chain therefore has to hold its own copies; references would dangle by
            // then. The title changed is that of 1x2, the very episode `next` builds.
            Session s = session();
            SeriesDetail all = twoSeasons();
            QString name = "Mirror";
            item = PlayItems::episode(s, name, ep(11, 1, 1), all, 0, "Episode");
            s.creds.password = "changed";
            all.episodes[1][1].title = "changed";
            name = "changed";
        }
        const auto next = item->next();
        QCOMPARE(next->title, QString("Ep 1x2"));
        QCOMPARE(next->subtitle, QString("Mirror · T1 · E2"));
        QVERIFY(next->url.toString().contains("p+ss%2F1"));
    }

    void liveChannel_data()
    {
        QTest::addColumn<qint64>("num");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("numbered") << qint64(7) << QString("Channel 7");
        // Number 0 means the channel has none, so the subtitle is empty instead of "Channel 0".
        QTest::newRow("number 0") << qint64(0) << QString();
    }
    void liveChannel()
    {
        QFETCH(qint64, num);
        QFETCH(QString, subtitle);
        const QList<LiveChannel> list{LiveChannel{5, num, "Noticias 24"}, LiveChannel{6, 8, "Deportes"}};
        const auto item = PlayItems::live(session(), list[0], list, "Channel");
        QVERIFY(item);
        // A channel has two addresses with the same id, the .m3u8 one first and the .ts one as the
        // alternative; a movie has no alternative.
        QCOMPARE(item->url, QUrl("http://tv.example.com:8080/live/ana/p+ss%2F1/5.m3u8"));
        QCOMPARE(item->altURL, std::optional<QUrl>(QUrl("http://tv.example.com:8080/live/ana/p+ss%2F1/5.ts")));
        QCOMPARE(item->title, QString("Noticias 24"));
        QCOMPARE(item->key, QString("live:5"));
        QVERIFY(item->isLive);
        QCOMPARE(item->startAt, 0.0);
        QCOMPARE(item->subtitle, subtitle);
        // The whole list goes along with the item, in its order, and not just the channel picked.
        QCOMPARE(item->channels, list);
        QCOMPARE(item->streamId, 5);
        QVERIFY(!item->next);
    }
};

QTEST_GUILESS_MAIN(TestPlayItems)
#include "tst_playitems.moc"
