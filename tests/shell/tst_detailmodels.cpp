// The detail pages' models and the live channel list against the sample
// operator (signed in as demo): what the pages show before and after the
// server's answer, answers that come after the page is gone, the episode
// chain, and the live selection with its short EPG.
#include "answers.h"
#include "appfixture.h"
#include "episodechain.h"
#include "livelistmodel.h"
#include "moviedetailmodel.h"
#include "sectionmodel.h"
#include "seriesdetailmodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QtTest>

// One AppFixture, made in initTestCase, serves all the slots: they need the session and the live
// catalog it leaves behind. What a slot writes to the library stays for the later ones, so the
// slots use ids of their own for saved positions.
class TestDetailModels : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> m_f;
    // Handed by pointer to the section models. As a member it outlives them, since they are local
    // to the slots.
    SectionIndexCache m_indexes;

    // Needs a started fixture: first() must not be called on an empty list.
    IptvServer *server() const { return m_f->op.iptvServers().first(); }
    // The record holds pointers into m_f, so a model built from it must not outlive the fixture.
    MovieDetailModel::Services movieServices() const
    {
        return {&m_f->app, &m_f->root.xtream(), &m_f->library, &m_f->root.lang()};
    }
    SeriesDetailModel::Services seriesServices() const
    {
        return {&m_f->app, &m_f->root.xtream(), &m_f->library, &m_f->root.lang()};
    }
    // Expected texts come from the same language object the models use, so the comparisons hold in
    // whichever language is current.
    QString t(const char *key) const { return m_f->root.lang().t(QString::fromLatin1(key)); }

    // An empty title becomes "E" and the id, so ep(11, 1, 1) is titled "E11". A test that needs an
    // episode without a title has to build the Episode itself.
    static Episode ep(qint64 id, qint64 season, qint64 number, QString title = {})
    {
        return Episode{id, season, number, title.isEmpty() ? QStringLiteral("E%1").arg(id) : title, "mp4", "", ""};
    }
    // The season list and the episodes are separate arguments, so a season can be listed without
    // having an entry in the map.
    static SeriesDetail seasons(const QList<qint64> &list, const QMap<qint64, QList<Episode>> &episodes)
    {
        SeriesDetail d;
        d.seasons = list;
        d.episodes = episodes;
        return d;
    }
    // Ids along the chain from the item.
    static QList<qint64> chainIds(std::optional<PlayItem> item, int max = 20)
    {
        QList<qint64> ids;
        // No item gives an empty list. The limit of 20 turns a chain that never ends into a failed
        // comparison instead of a hang.
        while (item && max-- > 0) {
            // The id is what follows the colon in the key: "series:11" gives 11.
            ids << item->key.section(':', 1).toLongLong();
            if (ids.size() > 1 && item->startAt != 0)
                ids << -1; // chained items start at 0: fails the comparison
            item = item->next ? item->next() : std::nullopt;
        }
        return ids;
    }

private slots:
    void initTestCase()
    {
        m_f = std::make_unique<AppFixture>();
        QVERIFY(m_f->started);
        TestSupport::run(m_f->remote.refresh());
        QVERIFY(TestSupport::run(m_f->app.login("demo", "demo", true)).ok());
        // The live slots read this catalog, so the setup ends only when it is ready. A failed
        // check here makes Qt Test skip the other slots.
        m_f->content.download(Section::Live);
        QTRY_VERIFY_WITH_TIMEOUT(m_f->content.isReady(Section::Live), 30000);
    }

    void movieRatingAndFacts_data()
    {
        // Empty and zero are different answers from the server. An empty rating falls back to the
        // catalog's, while "0" replaces it and shows nothing: catalog 7 with server "0" gives no
        // rating, not 7.
        QTest::addColumn<QString>("catalogRating");
        QTest::addColumn<QString>("serverRating");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server's") << "5" << "7.2" << "7.2";
        QTest::newRow("empty answer: the catalog's") << "6.5" << "" << "6.5";
        QTest::newRow("zero: none") << "7" << "0" << "";
        QTest::newRow("catalog zero, empty answer: none") << "0" << "" << "";
        QTest::newRow("both empty: none") << "" << "" << "";
    }

    void movieRatingAndFacts()
    {
        QFETCH(QString, catalogRating);
        QFETCH(QString, serverRating);
        VodItem item{42, "Tango", "http://img/p.jpg", "1", catalogRating, "mkv", 0};
        MovieDetailModel m(item, movieServices());
        QVERIFY(!m.loaded());
        QCOMPARE(m.rating(), catalogRating == "0" ? QString() : catalogRating); // before the answer
        QCOMPARE(m.facts(), QString());
        QCOMPARE(m.backdrop(), QString("http://img/p.jpg"));
        // Started before the answer: the movie label alone.
        QCOMPARE(m.start(0)->subtitle, t("pl.movie"));
        // The answer is built by hand and passed to applyInfo(), so load() is not called and no
        // request decides the result.
        VodDetail d;
        d.rating = serverRating;
        d.year = "2019";
        d.genre = "Drama";
        d.image = "http://img/back.jpg";
        m.applyInfo(d);
        QTEST(m.rating(), "shown");
        QCOMPARE(m.facts(), QString("2019 \u00b7 Drama")); // no duration: left out
        QCOMPARE(m.backdrop(), QString("http://img/back.jpg"));
        // The facts are known now, so an item started from here on carries them in its subtitle,
        // unlike the one started above.
        const auto played = m.start(3725);
        QVERIFY(played);
        QCOMPARE(played->subtitle, t("pl.movie") + " \u00b7 2019 \u00b7 Drama");
        QCOMPARE(played->startAt, 3725.0);
        QCOMPARE(played->key, QString("movies:42"));
        // The fields that live items and episode chains use stay empty for a movie.
        QVERIFY(!played->altURL && played->channels.isEmpty() && played->streamId == 0 && !played->next);
    }

    void movieAnswerFromTheServer()
    {
        VodItem item{1000001, "First", "", "1", "5", "mp4", 0};
        MovieDetailModel m(item, movieServices());
        QSignalSpy info(&m, &MovieDetailModel::infoChanged);
        m.load();
        m.load(); // asks once
        QTRY_VERIFY_WITH_TIMEOUT(m.loaded(), 10000);
        QCOMPARE(info.size(), 1);
        QVERIFY(!m.facts().isEmpty());
        QVERIFY(!m.plot().isEmpty());
    }

    void lateAnswersReachNoClosedPage()
    {
        HttpFault slow;
        // Long enough for both pages to be destroyed while their requests are still under way.
        slow.delayMs = 400;
        server()->setActionFault("get_vod_info", slow);
        server()->setActionFault("get_series_info", slow);
        // The counters exist before the requests start, so that they see every answer.
        const TestSupport::Answers movieAnswers(m_f->root.xtream().nam(), QStringLiteral("get_vod_info"));
        const TestSupport::Answers seriesAnswers(m_f->root.xtream().nam(), QStringLiteral("get_series_info"));
        // Held by pointer so that the test chooses the moment each page is destroyed.
        auto movie = std::make_unique<MovieDetailModel>(VodItem{1000001, "First"}, movieServices());
        auto series = std::make_unique<SeriesDetailModel>(SeriesItem{20, "Show"}, seriesServices());
        movie->load();
        series->load();
        movie.reset(); // the page closes before the answer
        series.reset();
        // A page opened meanwhile gets its own answer only.
        MovieDetailModel other(VodItem{1000002, "Second"}, movieServices());
        other.load();
        QTRY_VERIFY_WITH_TIMEOUT(other.loaded(), 10000);
        // The closed pages' answers have come and gone.
        QVERIFY(movieAnswers.settle(2));
        // The movie action has two answers, the closed page's and the other page's; the series
        // action has one.
        QVERIFY(seriesAnswers.settle(1));
        server()->clearActionFaults();
    }

    void noSessionGivesTheEmptyRecord()
    {
        AppState *app = nullptr;
        MovieDetailModel m(VodItem{5, "X", "", "", "8"}, {app, nullptr, &m_f->library, nullptr});
        m.load();
        // Checked with no wait: without a session load() finishes within the call, and the page
        // does not stay loading.
        QVERIFY(m.loaded());
        QCOMPARE(m.rating(), QString("8"));
        QVERIFY(!m.start(0));
        SeriesDetailModel s(SeriesItem{6, "Y"}, {app, nullptr, &m_f->library, nullptr});
        s.load();
        QVERIFY(s.loaded());
        QVERIFY(s.seasonsForQml().isEmpty());
        // With no seasons at all the current season is 1.
        QCOMPARE(s.season(), 1);
    }

    void resumePositionAndFavourite()
    {
        MovieDetailModel m(VodItem{77, "Resumed"}, movieServices());
        QVERIFY(!m.hasPosition());
        // Uses the key that start() gives a movie's item, which is how the model finds the
        // position. 3725 seconds are 3600 + 2 * 60 + 5, shown as 1:02:05.
        m_f->library.setProgress("movies:77", 3725, 7200);
        QVERIFY(m.hasPosition());
        QCOMPARE(m.leftAt(), t("vod.leftAt") + " 1:02:05");
        QCOMPARE(m.start(m.position())->startAt, 3725.0);
        QVERIFY(!m.fav());
        m.toggleFav();
        QVERIFY(m.fav());
        // Back to no favourite, as the library is shared with the later slots.
        m.toggleFav();
    }

    void seasonsAndTheChain_data()
    {
        QTest::addColumn<QList<qint64>>("seasonList");
        QTest::addColumn<int>("firstSeason");
        QTest::addColumn<int>("firstRows");
        QTest::addColumn<QList<qint64>>("chainFromFirstRow");
        // The chain goes past the end of a season: after 13, the last of season 1, comes 21, the
        // first of season 2.
        QTest::newRow("[1, 2]") << QList<qint64>{1, 2} << 1 << 3 << QList<qint64>{11, 12, 13, 21, 22};
        QTest::newRow("[0, 1]: season 0 first") << QList<qint64>{0, 1} << 0 << 1 << QList<qint64>{1, 11, 12};
        // Season 2 is listed and opened first although it has no episodes: it shows 0 rows, row 0
        // gives no item, and the chain is empty.
        QTest::newRow("[2, 3], no season 2") << QList<qint64>{2, 3} << 2 << 0 << QList<qint64>{};
    }

    void seasonsAndTheChain()
    {
        QFETCH(QList<qint64>, seasonList);
        QFETCH(QList<qint64>, chainFromFirstRow);
        QMap<qint64, QList<Episode>> episodes;
        // The table has no column for the episodes: the start of the row's name picks them, and a
        // name that begins with neither "[1" nor "[0" gets the third set. Keep this in mind when
        // renaming or adding rows.
        const QString tag = QTest::currentDataTag();
        if (tag.startsWith("[1"))
            episodes = {{1, {ep(11, 1, 1), ep(12, 1, 2), ep(13, 1, 3)}}, {2, {ep(21, 2, 1), ep(22, 2, 2)}}};
        else if (tag.startsWith("[0"))
            episodes = {{0, {ep(1, 0, 1)}}, {1, {ep(11, 1, 1), ep(12, 1, 2)}}};
        else
            episodes = {{3, {ep(31, 3, 1), ep(32, 3, 2)}}};
        SeriesDetailModel m(SeriesItem{20, "Show"}, seriesServices());
        // Attached before the seasons arrive, so that it also checks the signals sent when the
        // rows change.
        QAbstractItemModelTester tester(m.episodes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.applyInfo(seasons(seasonList, episodes));
        QTEST(m.season(), "firstSeason");
        QTEST(m.episodes()->count(), "firstRows");
        QCOMPARE(chainIds(m.episodeItem(0, 0)), chainFromFirstRow);
        // The last episode of the last season ends the chain.
        m.setSeason(int(seasonList.last()));
        // This is episode 22, 12 or 32, depending on the data row.
        const auto last = m.episodeItem(m.episodes()->count() - 1, 0);
        QVERIFY(last && !last->next);
        if (tag.startsWith("[1")) {
            m.setSeason(1);
            // Row 2 is episode 13. Its next comes from season 2 while the page still shows season
            // 1.
            const auto third = m.episodeItem(2, 0);
            const auto next = third->next();
            QCOMPARE(next->subtitle, QString("Show \u00b7 T2 \u00b7 E1"));
            QCOMPARE(next->startAt, 0.0);
        }
    }

    void chainSkipsAnEpisodeListedTwice()
    {
        // Servers list some episodes twice: [E1, E2, E2, E3].
        const QList<Episode> list{ep(1, 1, 1), ep(2, 1, 2), ep(2, 1, 2), ep(3, 1, 3)};
        SeriesDetailModel m(SeriesItem{20, "Show"}, seriesServices());
        m.applyInfo(seasons({1}, {{1, list}}));
        QCOMPARE(chainIds(m.episodeItem(0, 0)), (QList<qint64>{1, 2, 3}));
        // From the first copy of 2 the chain goes straight to 3. Stepping by row alone would play
        // 2 again.
        QCOMPARE(chainIds(m.episodeItem(1, 0)), (QList<qint64>{2, 3}));
        QCOMPARE(chainIds(m.episodeItem(2, 0)), (QList<qint64>{2, 3}));
        // All the same: the chain ends after one.
        m.applyInfo(seasons({1}, {{1, {ep(5, 1, 1), ep(5, 1, 1), ep(5, 1, 1)}}}));
        QCOMPARE(chainIds(m.episodeItem(0, 0)), (QList<qint64>{5}));
    }

    void tappedEpisodeResumesChainedOnesStartAtZero()
    {
        SeriesDetailModel m(SeriesItem{20, "Show"}, seriesServices());
        m.applyInfo(seasons({1}, {{1, {ep(901, 1, 1), ep(902, 1, 2, " "), ep(903, 1, 3)}}}));
        m_f->library.setProgress("series:901", 600, 3000);
        // The second episode has a saved position too, so its start at 0 below shows that the
        // chain ignores it.
        m_f->library.setProgress("series:902", 700, 3000);
        const PlayItem tapped = m.playRow(0).value<PlayItem>();
        QCOMPARE(tapped.startAt, 600.0);
        QCOMPARE(tapped.next()->startAt, 0.0);
        QCOMPARE(m.episodes()->data(m.episodes()->index(0), EpisodeListModel::HasProgressRole).toBool(), true);
        QCOMPARE(m.episodes()->data(m.episodes()->index(2), EpisodeListModel::HasProgressRole).toBool(), false);
        // An episode without a title plays as "Episode <number>".
        m.applyInfo(seasons({1}, {{1, {Episode{904, 1, 4, "", "mp4", "", ""}}}}));
        // The number in the title is the episode's 4, not its row or its id 904.
        QCOMPARE(m.episodeItem(0, 0)->title, t("pl.episode") + " 4");
    }

    void liveSelectionAndEpg()
    {
        SectionModel model(Section::Live, {&m_f->content, &m_f->library, &m_f->prefs, &m_f->root.lang(), &m_indexes});
        model.load();
        QTRY_VERIFY_WITH_TIMEOUT(model.ready() && model.count() > 2, 10000);
        LiveListModel list({&model, &m_f->app, &m_f->root.xtream(), &m_f->library, &m_f->root.lang()});
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list.count(), model.count());

        // Narrow: plays at once, selects nothing.
        const QVariant narrow = list.tap(0, false);
        QVERIFY(narrow.canConvert<PlayItem>());
        QVERIFY(!list.hasSelection());
        const PlayItem item = narrow.value<PlayItem>();
        QVERIFY(item.isLive && item.altURL && item.streamId == model.liveAt(0).id);
        QCOMPARE(item.channels.size(), model.count());

        // A, then B before A's EPG answers: A's answer is dropped.
        HttpFault slow;
        slow.delayMs = 500;
        // Only the first request, A's, is slowed, so B's answer overtakes it.
        slow.times = 1;
        server()->setActionFault("get_short_epg", slow);
        const TestSupport::Answers epgAnswers(m_f->root.xtream().nam(), QStringLiteral("get_short_epg"));
        // With true, the first tap on a channel selects it and returns nothing to play.
        QVERIFY(list.tap(0, true).isNull());
        QCOMPARE(list.selId(), model.liveAt(0).id);
        QVERIFY(list.tap(1, true).isNull());
        QCOMPARE(list.selId(), model.liveAt(1).id);
        QTRY_VERIFY_WITH_TIMEOUT(!list.nowText().isEmpty(), 5000);
        // B's guide is kept before A's answer arrives, to compare with what the model holds
        // afterwards.
        const QList<EpgEntry> b = model.liveEpg();
        QVERIFY(epgAnswers.settle(2)); // A's late answer arrives
        QCOMPARE(model.liveEpg(), b);
        QCOMPARE(list.selId(), model.liveAt(1).id);
        // The selected channel again: the full player.
        QVERIFY(list.tap(1, true).canConvert<PlayItem>());
        server()->clearActionFaults();

        // An EPG answer after the model is gone goes nowhere.
        auto gone = std::make_unique<SectionModel>(
            Section::Live, SectionModel::Services{&m_f->content, &m_f->library, &m_f->prefs, nullptr, &m_indexes});
        gone->load();
        QTRY_VERIFY_WITH_TIMEOUT(gone->ready(), 10000);
        // The counter already holds the answers from the taps above, so the wait below is for one
        // more than this.
        const int epgBefore = epgAnswers.count();
        {
            server()->setActionFault("get_short_epg", slow);
            LiveListModel l2({gone.get(), &m_f->app, &m_f->root.xtream(), &m_f->library, nullptr});
            l2.tap(0, true);
        }
        // The list has gone at the end of the block, before the model it points to; the slowed
        // answer is still to come.
        gone.reset();
        QVERIFY(epgAnswers.settle(epgBefore + 1));
        server()->clearActionFaults();
    }

    // The preview's expand button plays the list as it is when clicked, not
    // the list of the moment the channel was selected.
    void expandTakesTheListOfTheMoment()
    {
        SectionModel model(Section::Live, {&m_f->content, &m_f->library, &m_f->prefs, &m_f->root.lang(), &m_indexes});
        model.load();
        QTRY_VERIFY_WITH_TIMEOUT(model.ready() && model.count() > 2, 10000);
        LiveListModel list({&model, &m_f->app, &m_f->root.xtream(), &m_f->library, &m_f->root.lang()});
        QVERIFY(list.expandItem().isNull()); // nothing selected
        const int all = model.count();
        // A copy, because after the search row 1 may be another channel.
        const LiveChannel picked = model.liveAt(1);
        QVERIFY(list.tap(1, true).isNull());
        QCOMPARE(list.selId(), picked.id);

        // A search that keeps the selected channel and drops others.
        QSignalSpy results(&model, &SectionModel::resultsChanged);
        // Searching for the channel's own name keeps it among the results.
        model.setQuery(picked.name.toString());
        QTRY_VERIFY(results.count() > 0 && model.count() < all);
        const PlayItem first = list.expandItem().value<PlayItem>();
        QCOMPARE(first.streamId, picked.id);
        QCOMPARE(first.channels.size(), model.count());
        // The order must match too, not just the number of channels.
        for (int r = 0; r < model.count(); ++r)
            QCOMPARE(first.channels.at(r).id, model.liveAt(r).id);
        // Each click is an item of its own.
        QVERIFY(list.expandItem().value<PlayItem>().id != first.id);
        model.setQuery(QString());
    }

    void channelSubtitle()
    {
        // The list has no section model here: the subtitle needs only the channel and the
        // language.
        LiveListModel list({nullptr, &m_f->app, &m_f->root.xtream(), &m_f->library, &m_f->root.lang()});
        LiveChannel c;
        c.id = 5;
        c.name = "Five";
        // A channel number of 0 means none, so the subtitle stays empty instead of showing a 0.
        c.num = 0;
        QCOMPARE(list.item(c)->subtitle, QString());
        c.num = 7;
        QCOMPARE(list.item(c)->subtitle, t("pl.channel") + " 7");
    }
};

QTEST_MAIN(TestDetailModels)
#include "tst_detailmodels.moc"
