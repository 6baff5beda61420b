/*
 * Checks the section lists of live channels, movies and series against a separate computation that
 * gets no index, and against expected rows written by hand. initTestCase() builds one shared
 * fixture: settings in a temporary folder, a library with favourites and progress, an index cache
 * and three sample catalogs. Tests of published rows create a model with make(), hook it up with
 * track(), change its catalog, sort, selection or query, and call settle() to run the event loop
 * until the newest pass has published. track() has to come before settle(), which reads the
 * property it maintains. Sort modes go into the shared settings, so one test's choice reaches
 * models made later.
 */
#include "iptvcatalog.h"
#include "library.h"
#include "prefs.h"
#include "referencepass.h"
#include "sectionmodel.h"
#include "xtreamclient.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The section model over the sample operator's catalogs and over small
// hand-made ones: its results equal the plain pass for every selection,
// sort and a set of queries; the edge cases of search and sort; only the
// newest pass publishes; a model deleted mid-pass receives nothing.
class TestSectionModel : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declaration order matters: members are destroyed in reverse, so the library goes before the
    // settings it points to, and the temporary folder, declared first, is removed last.
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<SectionIndexCache> m_indexes;
    // Indexed like AllSections: 0 live, 1 movies, 2 series. Each entry fills only the item list of
    // its own section.
    SectionCatalog m_sample[3];

    // The model borrows raw pointers to the fixture's objects, so it must not outlive them. The
    // translation service is null here, which is why titles() expects bare keys such as
    // "cats.favs".
    std::unique_ptr<SectionModel> make(Section s)
    {
        return std::make_unique<SectionModel>(
            s, SectionModel::Services{nullptr, m_library.get(), m_prefs.get(), nullptr, m_indexes.get()});
    }
    // Waits for the pass started last to publish.
    static void settle(SectionModel &m)
    {
        // Spins the event loop, for up to ten seconds, because results reach the model's thread as
        // events. The generation is read again on each try.
        QTRY_VERIFY_WITH_TIMEOUT(m.property("settled").toULongLong() == m.generation(), 10000);
    }
    // Every pass started has ended and handed its rows back: no further
    // result can come.
    static void drain()
    {
        // The order matters: once the pool is idle the workers have posted what they had to post,
        // and only then does delivering the posted events leave nothing behind.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    // Call this before the first change that settle() is to wait for; a signal sent earlier would
    // go unrecorded.
    static void track(SectionModel &m)
    {
        m.setProperty("settled", 0ull);
        // Stores the generation current at the signal, not that of the pass that sent it, so tests
        // about superseded passes count signals with a spy as well. With the model as context
        // object, the connection ends when the model does.
        QObject::connect(&m, &SectionModel::resultsChanged, &m, [&m] { m.setProperty("settled", m.generation()); });
    }
    // Rows are positions in the catalog's list. The names come out in row order, so comparing them
    // checks both which items were kept and how they were sorted.
    template <typename Item>
    static QStringList names(const QList<Item> &items, const std::vector<int> &rows)
    {
        QStringList out;
        for (int r : rows)
            out << items[r].name.toString();
        return out;
    }

    // Ids count up from 1 in list order, and the items share category "1"; a test that needs
    // another category changes the item afterwards.
    static SectionCatalog movies(const QList<std::tuple<QString, QString, qint64>> &list) // name, rating, added
    {
        SectionCatalog c;
        qint64 id = 1;
        for (const auto &[name, rating, added] : list)
            c.movies << VodItem{id++, name, QString(), QString("1"), rating, QString("mp4"), added};
        return c;
    }

private slots:
    // Runs once, before the other tests. The sample goes through the client's own readers, so
    // names, ids and ratings have the form the model gets from them.
    void initTestCase()
    {
        m_prefs = std::make_unique<Prefs>(m_dir.filePath("prefs.ini"));
        m_library = std::make_unique<Library>(m_prefs.get());
        m_library->attach("s1_demo");
        m_indexes = std::make_unique<SectionIndexCache>();
        const IptvCatalog cat(CatalogSize(), 1, QStringLiteral("http://127.0.0.1:1"), CatalogStyle{true, true, false});
        m_sample[0].categories = *XtreamClient::readCategories(cat.liveCategories());
        m_sample[0].live = *XtreamClient::readLive(cat.liveStreams());
        m_sample[1].categories = *XtreamClient::readCategories(cat.vodCategories());
        m_sample[1].movies = *XtreamClient::readVod(cat.vodStreams());
        m_sample[2].categories = *XtreamClient::readCategories(cat.seriesCategories());
        m_sample[2].series = *XtreamClient::readSeries(cat.seriesList());
        // The loop below reads movies up to position 39 * 13 = 507, so the list has to be longer
        // than that.
        QVERIFY(m_sample[1].movies.size() > 1000);
        // Some favourites and progress in every section.
        for (int s = 0; s < 3; ++s) {
            const Section sec = AllSections[size_t(s)];
            const SectionCatalog &c = m_sample[s];
            // Forty favourites per section, spread by a different step in each. The ids must
            // differ, since toggling one twice would take it out again; theModelPublishesThePass()
            // relies on exactly 40 for movies.
            for (int i = 0; i < 40; ++i) {
                const qint64 id = sec == Section::Live ? c.live[i * 7].id
                                  : sec == Section::Movies ? c.movies[i * 13].id : c.series[i * 3].id;
                m_library->toggleFav(Library::key(sec, id));
                // Odd rounds only, so twenty entries, set on the id after the favourite to keep
                // the two selections from being the same set.
                if (i % 2)
                    m_library->setProgress(Library::key(sec, id + 1), 600, 1000);
            }
        }
    }

    // Nine rows, three sections by three locales. The locale goes into both the index and the
    // plain pass, so that their name orders can be compared.
    void equalsThePlainPass_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("locale");
        for (int s = 0; s < 3; ++s)
            for (const char *loc : {"C", "es_AR", "en_US"})
                QTest::newRow(qPrintable(sectionName(AllSections[size_t(s)]) + " " + loc)) << s << QString(loc);
    }
    // Works on the pass function directly, without a model or threads. Each data row compares 5
    // sorts, 6 selections and 9 queries, 270 combinations, and both the kept rows and their order
    // must agree.
    void equalsThePlainPass()
    {
        QFETCH(int, section);
        QFETCH(QString, locale);
        const Section sec = AllSections[size_t(section)];
        const QLocale loc(locale);
        const SectionCatalog &c = m_sample[section];
        const SectionIndexPtr index = SectionIndex::build(sec, c, loc);

        // The prepared names are exactly those folded anew.
        const QList<QString> rawNames = [&] {
            // Only the section's own list has items, so joining the three gives that section's
            // names in catalog order, and position i here is position i in the index.
            QList<QString> n;
            for (const auto &x : c.live) n << x.name.toString();
            for (const auto &x : c.movies) n << x.name.toString();
            for (const auto &x : c.series) n << x.name.toString();
            return n;
        }();
        // Compared first because a mismatch ends the test here, before the loop can ask the index
        // for a position it does not have.
        QCOMPARE(index->size(), rawNames.size());
        for (qsizetype i = 0; i < rawNames.size(); ++i)
            QCOMPARE(index->folded(i), fold(rawNames[i]));

        // Besides the fixed selections, the first and last category and one that does not exist,
        // which has to give the same rows from both passes as well.
        QList<CatSel> sels{CatSel::all(), CatSel::favs(), CatSel::cont(), CatSel::cat(c.categories.first().id),
                           CatSel::cat(c.categories.last().id), CatSel::cat("no such")};
        // Covers no query, blanks only, accents, capitals, a single letter, an inner blank, text
        // expected to be rare or absent, and blanks around a word.
        const QStringList queries{"", "  ", "ñandu", "GOLDEN", "a", "río", "canal 1", "zzz", "\tsecret "};
        SectionPassInput in;
        in.section = sec;
        in.catalog = c;
        // The library holds the keys of all sections together, as section name, colon, id. The
        // prefix test picks this section's keys, and the part after the first colon is the id: 512
        // for a key ending in ":512". Without the filter, equal ids of other sections would slip
        // in.
        for (const QString &key : m_library->favs())
            if (key.startsWith(sectionName(sec) + ":"))
                in.favIds.insert(key.section(':', 1).toLongLong());
        for (const QString &key : m_library->progress().keys())
            if (key.startsWith(sectionName(sec) + ":"))
                in.progressIds.insert(key.section(':', 1).toLongLong());
        for (SortMode sort : {SortMode::Original, SortMode::Az, SortMode::Za, SortMode::Recent, SortMode::Rating})
            for (const CatSel &sel : sels)
                for (const QString &q : queries) {
                    in.sort = sort;
                    in.sel = sel;
                    in.foldedQuery = fold(q);
                    const auto fast = runSectionPass(in, *index);
                    const auto plain = ReferencePass::run(in, loc);
                    // The data row's name tells only section and locale, so the message adds the
                    // sort, the selection and the query that differed.
                    if (fast != plain)
                        QFAIL(qPrintable(QString("sort %1, sel %2, query '%3': %4 vs %5 rows")
                                             .arg(sortModeName(sort), sel.text(), q)
                                             .arg(fast.size())
                                             .arg(plain.size())));
                }
    }

    // The index keeps its orders and the folded names of the names that are
    // not ASCII only: the others are searched where the catalog holds them.
    void indexHoldsNoCopyOfAsciiNames()
    {
        const QList<VodItem> &movies = m_sample[1].movies;
        const SectionIndexPtr index = SectionIndex::build(Section::Movies, m_sample[1], QLocale());
        qsizetype wide = 0;
        qsizetype wideBytes = 0;
        for (const VodItem &m : movies) {
            const QString name = m.name.toString();
            // A name counts as wide as soon as one UTF-16 unit is 0x80 or above; for these the
            // index may keep folded text, and its size is added up here.
            if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
                ++wide;
                wideBytes += fold(name).size() * qsizetype(sizeof(QChar));
            }
        }
        // The sample must hold both kinds. Without wide names that part of the allowance goes
        // untested, and with too many their own text would make up most of it and could hide
        // copies of ASCII names.
        QVERIFY(wide > 0 && wide < movies.size() / 2);
        // For example, 8000 movies with 100 wide names of 2000 folded bytes in total are allowed
        // 96000 + 1008 + 2000 + 800 = 99808 bytes.
        const qsizetype n = movies.size();
        // Three orders of 4-byte positions, one bit a name for ties, and per
        // name beyond ASCII its folded text, its position and where it ends.
        const qsizetype allowed = 3 * n * qsizetype(sizeof(int)) + n / 8 + 8 + wideBytes + wide * 8;
        QVERIFY2(index->memoryBytes() <= allowed,
                 qPrintable(QStringLiteral("%1 bytes, %2 allowed").arg(index->memoryBytes()).arg(allowed)));
    }

    // Three setters in a row start three passes; settle() waits for the last, which has the
    // catalog, the sort and the selection together.
    void theModelPublishesThePass()
    {
        auto m = make(Section::Movies);
        track(*m);
        m->setCatalog(m_sample[1]);
        m->setSort(SortMode::Az);
        m->setSel(CatSel::favs());
        settle(*m);
        QVERIFY(m->ready());
        QCOMPARE(m->count(), 40);
        QCOMPARE(m->posterAt(0).title, m->movieAt(0).name);
        // setSort() has stored the mode, and a model made later for movies starts with it. Tests
        // that depend on another order therefore set their own.
        QCOMPARE(m_prefs->string("lum.sort.movies", ""), QString("az"));
        // A search covers the whole section, whatever is selected.
        m->setQuery("golden");
        settle(*m);
        // At most 40 rows could come from the favourites, so more than 40 proves that the
        // selection was left out of the search.
        QVERIFY(m->count() > 40);
    }

    void storedSortAtConstruction_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("a mode") << "rating" << "rating";
        QTest::newRow("unknown text") << "best" << "original";
        QTest::newRow("missing") << QString() << "original";
    }
    void storedSortAtConstruction()
    {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        // A null string in the data stands for a setting that is absent, as opposed to one with
        // unknown text; both have to load as "original".
        if (stored.isNull())
            m_prefs->remove("lum.sort.series");
        else
            m_prefs->setString("lum.sort.series", stored);
        auto m = make(Section::Series);
        QCOMPARE(sortModeName(m->sort()), loaded);
        // Written back in its own form.
        QCOMPARE(m_prefs->string("lum.sort.series", "-"), loaded);
    }

    // Setting a value that is already in place still starts a pass: three calls, three
    // generations. The number rises within the call, so there is nothing to wait for.
    void everySetRecomputes()
    {
        auto m = make(Section::Movies);
        const quint64 before = m->generation();
        m->setQuery("");
        m->setSel(CatSel::all());
        m->setSort(m->sort());
        QCOMPARE(m->generation(), before + 3);
    }

    void searchEdgeCases()
    {
        auto m = make(Section::Movies);
        track(*m);
        SectionCatalog c = movies({{"Café Noir", "", 0}, {"EL CAFÉ", "", 0}, {"Tea", "", 0}, {"Decaf eine", "", 0}});
        // Only "Tea" moves to category "9", so one row shows the selection at work and two rows
        // outside it show the search ignoring it.
        c.movies[2].categoryId = "9";
        m->setCatalog(c);
        m->setSel(CatSel::cat("9"));
        m->setQuery("   ");
        settle(*m);
        // Blanks only: the selection applies.
        QCOMPARE(m->count(), 1);
        // The query without accent finds "Café Noir" and "EL CAFÉ" although category "9" is still
        // selected. "Decaf eine" stays out, because the blank between "f" and "e" is not skipped.
        m->setQuery("cafe");
        settle(*m);
        QCOMPARE(names(m->catalog().movies, m->rows()), QStringList({"Café Noir", "EL CAFÉ"}));
        m->setQuery("ñandu");
        settle(*m);
        QCOMPARE(m->count(), 0);
    }

    // Names in one byte a character or not, queries in any script.
    void searchInEveryScript_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        const QStringList latin{"Café Noir", "Straße", "Tea", "Ñandú"};
        const QStringList mixed{"Café Noir", "Война и мир", "東京物語", "Straße"};
        QTest::newRow("latin, accent") << latin << "CAFÉ" << QStringList{"Café Noir"};
        // The ß is matched as a letter of its own while the rest ignores case.
        QTest::newRow("latin, beyond ASCII") << latin << "STRAßE" << QStringList{"Straße"};
        QTest::newRow("latin, other script") << latin << "мир" << QStringList{};
        QTest::newRow("latin, every name") << latin << "a" << QStringList{"Café Noir", "Straße", "Tea", "Ñandú"};
        QTest::newRow("mixed, cyrillic") << mixed << "МИР" << QStringList{"Война и мир"};
        QTest::newRow("mixed, cjk") << mixed << "東京" << QStringList{"東京物語"};
        QTest::newRow("mixed, latin") << mixed << "cafe n" << QStringList{"Café Noir"};
        QTest::newRow("mixed, beyond ASCII") << mixed << "aße" << QStringList{"Straße"};
        QTest::newRow("mixed, none") << mixed << "zz" << QStringList{};
        // ASCII names are searched as they are, blanks at their ends included.
        const QStringList blanks{"  Tea Time\t", "Mi\tTea", "TEA", "Té verde", "\tte", "T", "tée"};
        // "Té verde" is no match: folded it reads "te verde", which has "te" but not "tea".
        QTest::newRow("blanks, capitals") << blanks << "TEA" << QStringList{"  Tea Time\t", "Mi\tTea", "TEA"};
        QTest::newRow("blanks, inner blank") << blanks << "a t" << QStringList{"  Tea Time\t"};
        // Blanks around the query are dropped, but the tab inside it has to match a tab in the
        // name.
        QTest::newRow("blanks, inner tab") << blanks << " i\tt " << QStringList{"Mi\tTea"};
        QTest::newRow("blanks, every name") << blanks << "t" << blanks;
        // Leaves out only "T", which is shorter than the query.
        QTest::newRow("blanks, accent folded") << blanks << "TE" << QStringList{"  Tea Time\t", "Mi\tTea", "TEA", "Té verde", "\tte", "tée"};
        // The query has 12 characters and the longest title, blanks included, has 11, so no title
        // has room for it.
        QTest::newRow("blanks, longer than a name") << blanks << "tea time tea" << QStringList{};
        // The accented query folds to plain "tee", which must still be looked for among the names
        // that are not ASCII.
        QTest::newRow("blanks, folded to ASCII") << blanks << "TÉE" << QStringList{"tée"};
    }
    void searchInEveryScript()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QList<std::tuple<QString, QString, qint64>> list;
        for (const QString &t : titles)
            list.append({t, QString(), 0});
        auto m = make(Section::Movies);
        track(*m);
        m->setCatalog(movies(list));
        // Set explicitly because the model starts with the stored sort; the expected lists are in
        // catalog order.
        m->setSort(SortMode::Original);
        m->setQuery(query);
        settle(*m);
        QCOMPARE(names(m->catalog().movies, m->rows()), found);
    }

    void sortEdgeCases()
    {
        auto m = make(Section::Movies);
        track(*m);
        m->setCatalog(movies({{"Canal 10", "7,5", 5}, {"canal 2", "N/A", 9}, {"B", " 8", 9}, {"A", "7.5", 1},
                              {"b", "", 0}, {"C", "0", 3}, {"D", "9", 2}}));
        // A decimal comma counts as a point, so "7,5" and "7.5" tie and keep catalog order. "N/A",
        // " 8" with its leading blank, the empty text and "0" rank equally at the end, also in
        // catalog order.
        m->setSort(SortMode::Rating);
        settle(*m);
        QCOMPARE(names(m->catalog().movies, m->rows()),
                 QStringList({"D", "Canal 10", "A", "canal 2", "B", "b", "C"}));
        // Case is ignored and digits compare as numbers: "canal 2" comes before "Canal 10".
        m->setSort(SortMode::Az);
        settle(*m);
        QCOMPARE(names(m->catalog().movies, m->rows()),
                 QStringList({"A", "B", "b", "C", "canal 2", "Canal 10", "D"}));
        // Equal names keep catalog order both ways.
        m->setSort(SortMode::Za);
        settle(*m);
        QCOMPARE(names(m->catalog().movies, m->rows()),
                 QStringList({"D", "Canal 10", "canal 2", "C", "B", "b", "A"}));
        // Newest first: 9, 9, 5, 3, 2, 1, 0. The two items with 9 stay in catalog order.
        m->setSort(SortMode::Recent);
        settle(*m);
        QCOMPARE(names(m->catalog().movies, m->rows()),
                 QStringList({"canal 2", "B", "Canal 10", "C", "D", "A", "b"}));
    }

    void seriesWithoutAddedSortAsZero()
    {
        auto m = make(Section::Series);
        track(*m);
        SectionCatalog c;
        // The missing date ranks as 0, below 10 and above -5, and not simply last.
        c.series << SeriesItem{1, "none", "", "1", "", "", "", std::nullopt}
                 << SeriesItem{2, "old", "", "1", "", "", "", 10}
                 << SeriesItem{3, "negative", "", "1", "", "", "", -5};
        m->setCatalog(c);
        m->setSort(SortMode::Recent);
        settle(*m);
        QCOMPARE(names(m->catalog().series, m->rows()), QStringList({"old", "none", "negative"}));
    }

    void liveNumbers()
    {
        auto m = make(Section::Live);
        track(*m);
        SectionCatalog c;
        c.live << LiveChannel{1, 0, "Zero A", "", "1"} << LiveChannel{2, 5, "Five", "", "2"}
               << LiveChannel{3, 0, "Zero B", "", "1"} << LiveChannel{4, 2, "Two", "", "2"};
        m->setCatalog(c);
        m->setSort(SortMode::Rating); // a stored "rating" sorts channels by number
        settle(*m);
        QCOMPARE(names(m->catalog().live, m->rows()), QStringList({"Zero A", "Zero B", "Two", "Five"}));
        // Without numbers among the kept channels: catalog order.
        m->setSort(SortMode::Original);
        // Both channels of category "1" have number 0, so the number cannot order them.
        m->setSel(CatSel::cat("1"));
        settle(*m);
        QCOMPARE(names(m->catalog().live, m->rows()), QStringList({"Zero A", "Zero B"}));
    }

    // No waiting here: titles come from the catalog and the mode as soon as they are set. An
    // unknown category gives an empty title.
    void titles()
    {
        auto m = make(Section::Live);
        SectionCatalog c;
        c.categories << Category{"7", "Noticias"};
        m->setCatalog(c);
        QCOMPARE(m->titleFor("all"), QString("cats.all.live"));
        QCOMPARE(m->titleFor("favs"), QString("cats.favs"));
        QCOMPARE(m->titleFor("cont"), QString("cats.continue"));
        QCOMPARE(m->titleFor("c:7"), QString("Noticias"));
        QCOMPARE(m->titleFor("c:8"), QString());
        // The same mode has another title in Live TV, where the catalog's own order is presented
        // as the channel number.
        QCOMPARE(m->sortTitle("original"), QString("sort.number"));
        QCOMPARE(SectionModel::sortTitle(Section::Movies, SortMode::Original, nullptr), QString("sort.original"));
        QCOMPARE(m->sortTitle("za"), QString("sort.za"));
        QCOMPARE(m->property("sortOptions").toStringList(), QStringList({"original", "az", "za"}));
        QCOMPARE(make(Section::Series)->property("sortOptions").toStringList(),
                 QStringList({"recent", "az", "za", "rating", "original"}));
    }

    void onlyTheNewestPassPublishes()
    {
        auto m = make(Section::Movies);
        track(*m);
        m->setCatalog(m_sample[1]);
        settle(*m);
        // Created after the first results are in, so that it counts only what the two queries
        // publish.
        QSignalSpy spy(m.get(), &SectionModel::resultsChanged);
        m->setQuery("g");
        m->setQuery("go");
        settle(*m);
        // Gives a late result of "g" the chance to arrive; counting right after settle() could
        // miss it.
        drain();
        QCOMPARE(spy.count(), 1);
        SectionPassInput in;
        in.section = Section::Movies;
        in.catalog = m_sample[1];
        in.foldedQuery = "go";
        // Taken from the model, which started with whatever sort the settings held. The selection
        // can stay at its default, since a search covers the whole section.
        in.sort = m->sort();
        QCOMPARE(m->rows(), ReferencePass::run(in));
    }

    void firstPassWaitsForTheIndex()
    {
        // A fresh catalog: its index is still being built when the queries come.
        SectionCatalog c = m_sample[1];
        // The copy shares its storage with the sample until one of them is written; separating
        // them keeps the sample whole for the tests that follow.
        c.movies.detach();
        c.movies.removeLast();
        auto m = make(Section::Movies);
        track(*m);
        // In place before the catalog is set, so the single signal expected below covers the
        // catalog change and both queries.
        QSignalSpy spy(m.get(), &SectionModel::resultsChanged);
        m->setCatalog(c);
        m->setQuery("s");
        m->setQuery("se");
        settle(*m);
        drain();
        QCOMPARE(spy.count(), 1);
        QVERIFY(m->count() > 0);
    }

    void aModelDeletedMidPass()
    {
        for (int i = 0; i < 20; ++i) {
            auto m = make(Section::Movies);
            m->setCatalog(m_sample[1]);
            m->setQuery(QString("a").repeated(i % 3));
            // Deletes the model right after its passes were started, with no event handled in
            // between. The queries take turns between "", "a" and "aa".
            m.reset();
        }
        // The passes end and post their results; nothing may reach the deleted models.
        QTest::qWait(300);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    void theIndexIsShared()
    {
        // The second request comes without waiting for the first, and both must end up with the
        // very same index object.
        auto a = m_indexes->index(Section::Movies, m_sample[1]);
        auto b = m_indexes->index(Section::Movies, m_sample[1]);
        a.waitForFinished();
        QCOMPARE(a.result().get(), b.result().get());
        SectionCatalog other = m_sample[1];
        other.movies.detach();
        other.movies.first().name = "changed";
        auto c = m_indexes->index(Section::Movies, other);
        c.waitForFinished();
        QVERIFY(c.result().get() != a.result().get());
        // A new model's first pass (over an empty catalog) keeps the section's index.
        auto m = make(Section::Movies);
        auto d = m_indexes->index(Section::Movies, other);
        // Checked without waiting: an index still in the cache is finished at once, whereas a
        // rebuilt one would have to be computed first.
        QVERIFY(d.isFinished());
        QCOMPARE(d.result().get(), c.result().get());
    }
};

// A core application without a GUI is enough: the tests need an event loop for the posted results,
// but no window.
QTEST_GUILESS_MAIN(TestSectionModel)
#include "tst_sectionmodel.moc"
