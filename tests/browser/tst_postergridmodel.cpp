/*
 * Tests the grid model on top of a real SectionModel and Library, without a window. `init` builds
 * a fresh set of them for each test, and `show` hands over a catalog and waits for its result.
 * From there the tests call `reached` as a view would, or change query, sort, stars and progress,
 * and compare row counts and signals. Results arrive through the event loop, so a test has to wait
 * for the `gen` property before it looks at the grid.
 */
#include "library.h"
#include "postergridmodel.h"
#include "prefs.h"
#include "sectionmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The grid's cells: paging by 240 from 60 before the end, the reset rules,
// and star and bar changes reported only for the cells they touch.
class TestPosterGridModel : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Each of these is given pointers to earlier ones, so they are built in this order and taken
    // down from the end.
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<SectionModel> m_section;
    std::unique_ptr<PosterGridModel> m_grid;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    static SectionCatalog catalog(int n, qint64 firstId = 1)
    {
        // Ids run on from `firstId`, and names are padded to five digits, so order by name is also
        // order by number: "Movie 00002" comes before "Movie 00010".
        SectionCatalog c;
        for (int i = 0; i < n; ++i)
            c.movies << VodItem{firstId + i, QString("Movie %1").arg(i, 5, 10, QChar('0')),
                                QString("http://127.0.0.1:1/%1.jpg").arg(i), "1", QString::number(i % 10), "mp4", i};
        return c;
    }
    void show(const SectionCatalog &c)
    {
        // The generation is read before the catalog is set, so a result that was already there
        // cannot end the wait.
        const quint64 gen = m_section->generation() + 1;
        m_section->setCatalog(c);
        QTRY_VERIFY(m_section->property("gen").toULongLong() >= gen);
    }

private slots:
    void init()
    {
        m_prefs = std::make_unique<Prefs>(m_dir.filePath("prefs.ini"));
        // The preferences file lives as long as the whole test class. A sort left under this key
        // would change which movie comes first in the next test.
        m_prefs->remove("lum.sort.movies");
        m_library = std::make_unique<Library>(m_prefs.get());
        // A new account name for each test keeps stars and progress saved by one test out of the
        // next, though they share a file.
        m_library->attach(QString("acct%1").arg(QRandomGenerator::global()->generate()));
        m_section = std::make_unique<SectionModel>(
            Section::Movies, SectionModel::Services{nullptr, m_library.get(), m_prefs.get(), nullptr, nullptr});
        // Notes the generation at the moment its results are announced. Once `gen` equals
        // `generation()`, the announcement for it has gone out, which is what the waits rely on.
        connect(m_section.get(), &SectionModel::resultsChanged, m_section.get(),
                [s = m_section.get()] { s->setProperty("gen", s->generation()); });
        m_grid = std::make_unique<PosterGridModel>(m_section.get(), m_library.get());
        // Watches the grid through every test and reports a broken model rule, such as rows
        // changing without the matching signals, as a test failure.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_grid.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        // The tester goes before the grid it watches, and the grid before the section it reads.
        m_tester.reset();
        m_grid.reset();
        m_section.reset();
    }

    void paging_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("built");
        QTest::addColumn<int>("afterCell180");
        QTest::newRow("239") << 239 << 239 << 239;
        QTest::newRow("240") << 240 << 240 << 240;
        // The next page is asked for 60 cells before the end, at 240 - 60 = 180, and is capped by
        // the number of items: 241 items grow to 241, while 1000 grow to 480.
        QTest::newRow("241") << 241 << 240 << 241;
        QTest::newRow("1000") << 1000 << 240 << 480;
    }
    void paging()
    {
        QFETCH(int, items);
        QFETCH(int, built);
        QFETCH(int, afterCell180);
        show(catalog(items));
        QCOMPARE(m_grid->rowCount(), built);
        QCOMPARE(m_grid->total(), items);
        m_grid->reached(179);
        QCOMPARE(m_grid->rowCount(), built);
        m_grid->reached(180);
        QCOMPARE(m_grid->rowCount(), afterCell180);
        m_grid->reached(180); // the same cell again does not grow it twice
        QCOMPARE(m_grid->rowCount(), afterCell180);
        if (items == 1000) {
            // With 480 built, the threshold has moved to 480 - 60 = 420, which is also why cell
            // 180 did nothing the second time. The third page makes 720.
            m_grid->reached(420);
            QCOMPARE(m_grid->rowCount(), 720);
            QCOMPARE(m_grid->limit(), 720);
        }
    }

    void cells()
    {
        // Ids start at 50, so row 1 is movie 51 and a mix-up of row and id would show.
        show(catalog(3, 50));
        const QModelIndex i = m_grid->index(1);
        QCOMPARE(m_grid->data(i, PosterGridModel::IdRole).toLongLong(), 51);
        QCOMPARE(m_grid->data(i, PosterGridModel::TitleRole).toString(), QString("Movie 00001"));
        QCOMPARE(m_grid->data(i, PosterGridModel::ImageRole).toString(), QString("http://127.0.0.1:1/1.jpg"));
        QCOMPARE(m_grid->data(i, PosterGridModel::FavRole).toBool(), false);
        // -1 stands for no saved progress, which keeps it apart from a movie at its very start.
        QCOMPARE(m_grid->data(i, PosterGridModel::ProgressRole).toDouble(), -1.0);
        m_library->toggleFav("movies:51");
        m_library->setProgress("movies:51", 500, 1000);
        QCOMPARE(m_grid->data(i, PosterGridModel::FavRole).toBool(), true);
        QCOMPARE(m_grid->data(i, PosterGridModel::ProgressRole).toDouble(), 0.5);
        // Keys of another section or another id form do not count.
        m_library->toggleFav("series:52");
        // Row 2 is movie 52. Read as a number, "052" would match it, so keys have to be compared
        // as text.
        m_library->toggleFav("movies:052");
        QCOMPARE(m_grid->data(m_grid->index(2), PosterGridModel::FavRole).toBool(), false);
    }

    void resetRules()
    {
        show(catalog(1000));
        m_grid->reached(180);
        m_grid->reached(420);
        QCOMPARE(m_grid->rowCount(), 720);
        // The spies are made after the paging above, so they count only what the new results
        // cause.
        QSignalSpy resets(m_grid.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(m_grid.get(), &QAbstractItemModel::dataChanged);

        // A result with the same first item and count: no reset, cells refreshed.
        m_section->setQuery("movie");
        QTRY_COMPARE(m_section->property("gen").toULongLong(), m_section->generation());
        // Every name contains "movie", so the first item and the count of 1000 stay the same, and
        // the pages already built are kept.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(m_grid->rowCount(), 720);
        QVERIFY(changes.count() >= 1);

        // Another first item: back to 240.
        m_section->setSort(SortMode::Za);
        QTRY_COMPARE(m_section->property("gen").toULongLong(), m_section->generation());
        QCOMPARE(resets.count(), 1);
        QCOMPARE(m_grid->rowCount(), 240);
        QCOMPARE(m_grid->data(m_grid->index(0), PosterGridModel::TitleRole).toString(), QString("Movie 00999"));

        // Same first item, another count: back to 240 too.
        m_grid->reached(200);
        QCOMPARE(m_grid->rowCount(), 480);
        // Matches 00900 to 00999, which is 100 movies. In descending order 00999 is still the
        // first, so only the count differs. The 100 fit in one page and are all built.
        m_section->setQuery("movie 009");
        QTRY_COMPARE(m_section->property("gen").toULongLong(), m_section->generation());
        QCOMPARE(resets.count(), 2);
        QCOMPARE(m_grid->total(), 100);
        QCOMPARE(m_grid->rowCount(), 100);

        // To nothing and back.
        m_section->setQuery("nothing like it");
        QTRY_COMPARE(m_section->property("gen").toULongLong(), m_section->generation());
        QCOMPARE(m_grid->rowCount(), 0);
        m_section->setQuery("");
        QTRY_COMPARE(m_section->property("gen").toULongLong(), m_section->generation());
        QCOMPARE(m_grid->rowCount(), 240);
    }

    void onlyChangedCellsAreReported()
    {
        show(catalog(300));
        QSignalSpy changes(m_grid.get(), &QAbstractItemModel::dataChanged);
        m_library->toggleFav("movies:5");
        QCOMPARE(changes.count(), 1);
        // Ids start at 1 here, so movie 5 is in row 4. The third argument of the signal lists the
        // changed roles, and only the star may be in it.
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 4);
        QCOMPARE(changes.at(0).at(2).value<QList<int>>(), QList<int>{PosterGridModel::FavRole});
        changes.clear();
        // A cell not built yet (row 260) is not reported.
        m_library->toggleFav("movies:261");
        // Movie 261 is in row 260, beyond the 240 built; a signal for a row the view does not have
        // would break the model's rules.
        QCOMPARE(changes.count(), 0);
        m_library->setProgress("movies:7", 400, 1000);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 6);
        QCOMPARE(changes.at(0).at(2).value<QList<int>>(), QList<int>{PosterGridModel::ProgressRole});
    }
};

QTEST_GUILESS_MAIN(TestPosterGridModel)
#include "tst_postergridmodel.moc"
