// The section screen's measures and its own state: the detail page layout,
// the duration text, the preview width; the panels' throttle, countdowns and
// auto-close on a manual clock; heading, empty text and menus over a model.
#include "browserlayout.h"
#include "clock.h"
#include "lang.h"
#include "library.h"
#include "prefs.h"
#include "sectionmodel.h"
#include "sectionscreenstate.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

// Tests the screen in two layers. The measures (detailLayout(), clockText(), previewWidth(),
// sectionWide()) are plain functions, checked with tables of inputs and results.
// SectionScreenState gets a ManualClock, which moves only when a test advances it, and its
// countdowns are ended with the runOut calls, so the panel tests never wait in real time. The
// tests of headings, empty texts and menus add a real model from model().
class TestSectionScreen : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Destroyed in reverse order, so the library and the translations go before the settings they
    // were built on.
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<SectionIndexCache> m_indexes;
    std::unique_ptr<Lang> m_lang;

    // The catalog has two categories and no items, since these tests read titles, selections and
    // generations, not rows. That is also why they need not wait for a pass.
    std::unique_ptr<SectionModel> model(Section s)
    {
        auto m = std::make_unique<SectionModel>(
            s, SectionModel::Services{nullptr, m_library.get(), m_prefs.get(), m_lang.get(), m_indexes.get()});
        SectionCatalog c;
        c.categories = {Category{"7", "Drama"}, Category{"9", "Kids"}};
        m->setCatalog(c);
        return m;
    }

    // Reads one role from the first row to the last, so that a whole list can be compared in one
    // step.
    static QStringList column(const QAbstractItemModel *m, int role)
    {
        QStringList out;
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->index(i, 0).data(role).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        m_prefs = std::make_unique<Prefs>(m_dir.filePath("prefs.ini"));
        m_library = std::make_unique<Library>(m_prefs.get());
        m_library->attach("s1_demo");
        m_indexes = std::make_unique<SectionIndexCache>();
        // The language is given explicitly because some headings below are compared with English
        // text.
        m_lang = std::make_unique<Lang>(*m_prefs, QStringList{"en-US"});
    }

    // The rows sit around the limits: a width of 701 is wide and 700 is not, and a height of 499
    // is short. The poster keeps a 2:3 shape, as in 260 by 390, and its height on a wide page
    // stays between 150 and 390. The large title of 32 needs a page that is wide and not short.
    void detailPageLayout_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("isShort");
        QTest::addColumn<double>("topInset");
        QTest::addColumn<double>("posterW");
        QTest::addColumn<double>("posterH");
        QTest::addColumn<double>("title");
        QTest::newRow("1200x800: clamped to 390") << 1200.0 << 800.0 << true << false << 76.0 << 260.0 << 390.0 << 32.0;
        QTest::newRow("1000x450: short") << 1000.0 << 450.0 << true << true << 60.0 << 370.0 * 2 / 3 << 370.0 << 24.0;
        QTest::newRow("1000x220: raised to 150") << 1000.0 << 220.0 << true << true << 60.0 << 100.0 << 150.0 << 24.0;
        QTest::newRow("700x900: narrow") << 700.0 << 900.0 << false << false << 76.0 << 170.0 << 255.0 << 24.0;
        QTest::newRow("701x499: wide and short") << 701.0 << 499.0 << true << true << 60.0 << 260.0 << 390.0 << 24.0;
        // Comparisons with NaN are false, so an unknown width falls to the narrow layout.
        QTest::newRow("NaN: narrow") << std::nan("") << 800.0 << false << false << 76.0 << 170.0 << 255.0 << 24.0;
    }

    void detailPageLayout()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        const DetailLayout l = detailLayout(w, h);
        QTEST(l.wide, "wide");
        QTEST(l.isShort, "isShort");
        QTEST(l.topInset, "topInset");
        QFETCH(double, posterH);
        QFETCH(double, posterW);
        QCOMPARE(l.posterHeight, posterH);
        // Widths are two thirds of the height, which often has no exact binary form (370 * 2 / 3 =
        // 246.67), hence a tolerance in place of equality.
        QVERIFY(std::abs(l.posterWidth - posterW) < 1e-9);
        QTEST(l.titleSize, "title");
    }

    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // 754 is 12 * 60 + 34. The hour part appears from 3600 on, with minutes then padded to two
        // digits: 3725 is 3600 + 2 * 60 + 5, so "1:02:05".
        QTest::newRow("754") << 754.0 << "12:34";
        QTest::newRow("3725") << 3725.0 << "1:02:05";
        // Fractions are cut, not rounded; with 4.5 and 5.5 both going down, rounding halves to
        // even is ruled out too.
        QTest::newRow("4.5") << 4.5 << "0:04";
        QTest::newRow("5.5") << 5.5 << "0:05";
        QTest::newRow("59.99") << 59.99 << "0:59";
        QTest::newRow("3599") << 3599.0 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        QTest::newRow("100 hours") << 360000.0 << "100:00:00";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "0:00";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0:00";
        QTest::newRow("negative") << -30.0 << "0:00";
        // Huge values are capped before the split: the expected text equals 4e18 seconds, as
        // 1111111111111111 * 3600 + 400 = 4000000000000000000, which still fits a signed 64-bit
        // integer.
        QTest::newRow("beyond 64 bits") << 1e30 << "1111111111111111:06:40";
    }

    void durationText()
    {
        QFETCH(double, seconds);
        QTEST(clockText(seconds), "text");
    }

    void previewWidths_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("promos");
        QTest::addColumn<double>("width");
        // Here the height decides: 690 * 48 / 43 is about 770.2, below the cap of 0.62 * 1400 =
        // 868 that the next row reaches.
        QTest::newRow("1400x900 with promotions") << 1400.0 << 900.0 << true << (900.0 - 210) * 48 / 43;
        QTest::newRow("1400x900 without: the 0.62 cap") << 1400.0 << 900.0 << false << 868.0;
        QTest::newRow("1000x300: the 260 floor") << 1000.0 << 300.0 << false << 260.0;
        QTest::newRow("1280x800 without") << 1280.0 << 800.0 << false << 793.6;
    }

    void previewWidths()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(bool, promos);
        QFETCH(double, width);
        // Compared with a tolerance because of the fractions; the message prints the width
        // actually computed.
        QVERIFY2(std::abs(previewWidth(w, h, promos) - width) < 1e-6, qPrintable(QString::number(previewWidth(w, h, promos))));
    }

    void wideAbove760()
    {
        // The limit itself is still narrow.
        QVERIFY(!sectionWide(760));
        QVERIFY(sectionWide(761));
    }

    void bumpCountsOncePerSecond()
    {
        ManualClock clock;
        // The panel logic works without a model or translations, so both are null in the tests
        // that look only at panels and countdowns.
        SectionScreenState s(Section::Movies, nullptr, nullptr, &clock);
        QVERIFY(s.catsOpen());
        QVERIFY(!s.railOpen());
        QVERIFY(!s.autoCloseRunning()); // nothing closes before the first interaction
        s.bump();
        QCOMPARE(s.panelTick(), 1);   // the first always counts
        QVERIFY(s.autoCloseRunning());
        clock.advanceSecs(1.0);
        s.bump();
        QCOMPARE(s.panelTick(), 1);   // exactly one second: not more than one
        // Now 1.001 s after the counted bump. The uncounted one in between did not restart the
        // second, or this one would not count either.
        clock.advanceSecs(0.001);
        s.bump();
        QCOMPARE(s.panelTick(), 2);
        // Fifty bumps 0.1 s apart cover 5 s. A bump counts only when more than one second has
        // passed since the last counted one, so it is the 11th, 22nd, 33rd and 44th: 2 + 4 = 6.
        for (int i = 0; i < 50; ++i) { // a stream of hover events
            clock.advanceSecs(0.1);
            s.bump();
        }
        QCOMPARE(s.panelTick(), 6);
    }

    void countdownClosesBothPanels()
    {
        ManualClock clock;
        SectionScreenState s(Section::Live, nullptr, nullptr, &clock);
        s.setRailOpen(true); // counts: opening the rail
        QCOMPARE(s.panelTick(), 1);
        QVERIFY(s.autoCloseRunning());
        QVERIFY(!s.railCollapseRunning()); // Live TV has no collapse of the rail's own
        // Ends the countdown by hand, as if its time had passed; both panels close, not only the
        // one that was opened.
        s.runOutAutoClose();
        QVERIFY(!s.railOpen());
        QVERIFY(!s.catsOpen());
        // Closed by hand while a countdown runs: it still ends, with nothing to change.
        clock.advanceSecs(5);
        s.setCatsOpen(true);
        QCOMPARE(s.panelTick(), 2);
        // Closing a panel by hand leaves the countdown running.
        s.setCatsOpen(false);
        QVERIFY(s.autoCloseRunning());
        // Attached after the manual close, so it would catch only a change made by the countdown's
        // end.
        QSignalSpy cats(&s, &SectionScreenState::catsOpenChanged);
        s.runOutAutoClose();
        QCOMPARE(cats.size(), 0);
        // A counted bump with both panels closed starts no countdown.
        clock.advanceSecs(5);
        s.bump();
        QVERIFY(!s.autoCloseRunning());
    }

    void openingWithinASecondKeepsTheRunningCountdown()
    {
        ManualClock clock;
        SectionScreenState s(Section::Series, nullptr, nullptr, &clock);
        s.bump(); // hover over the column
        QCOMPARE(s.panelTick(), 1);
        clock.advanceSecs(0.5);
        // Only 0.5 s after the counted bump, so the tick stays at 1. The rail's own collapse wait
        // starts all the same, as it does not depend on the count.
        s.setRailOpen(true); // within a second: not counted, the countdown goes on
        QCOMPARE(s.panelTick(), 1);
        QVERIFY(s.autoCloseRunning());
        QVERIFY(s.railCollapseRunning());
        s.runOutAutoClose();
        QVERIFY(!s.railOpen());
        QVERIFY(!s.catsOpen());
        QVERIFY(!s.railCollapseRunning()); // closing cancels the rail's own wait
    }

    void railCollapsesInMoviesAndSeries()
    {
        ManualClock clock;
        SectionScreenState s(Section::Movies, nullptr, nullptr, &clock);
        s.setRailOpen(true);
        QVERIFY(s.railCollapseRunning());
        s.setRailOpen(false); // closed within 5 s: the wait is cancelled
        QVERIFY(!s.railCollapseRunning());
        s.setRailOpen(true);  // a new wait
        QVERIFY(s.railCollapseRunning());
        // Ends the rail's own wait, which is separate from the countdown that closes both panels.
        s.runOutRailCollapse();
        QVERIFY(!s.railOpen());
        QVERIFY(s.catsOpen()); // only the rail
    }

    void columnTapClearsTheSearchMenuPickKeepsIt()
    {
        ManualClock clock;
        auto m = model(Section::Movies);
        // Declared after the model it points to, so it is destroyed first.
        SectionScreenState s(Section::Movies, m.get(), m_lang.get(), &clock);
        m->setQuery("tango");
        QCOMPARE(s.heading(), QString("Results for \u201Ctango\u201D"));
        QCOMPARE(s.emptyText(), m_lang->t("empty.search"));
        // A pick from the menu changes the selection under a running search; the heading goes on
        // naming the search until the query is cleared.
        s.pickCategory("c:7");
        QCOMPARE(m->query(), QString("tango"));
        QCOMPARE(m->sel().text(), QString("c:7"));
        QCOMPARE(s.heading(), QString("Results for \u201Ctango\u201D"));

        s.setRailOpen(true);
        // Noted before the tap so that the passes it starts can be counted, even though the
        // category is already selected.
        const quint64 passes = m->generation();
        s.tapCategory("c:7"); // the same category again
        QCOMPARE(m->query(), QString());
        QCOMPARE(m->generation(), passes + 2); // two passes: the cleared search, the selection
        QCOMPARE(s.heading(), QString("Drama"));
        QVERIFY(!s.catsOpen());
        QVERIFY(!s.railOpen());

        m->setQuery("   "); // blanks: a search heading, though the model lists the selection
        QCOMPARE(s.heading(), QString("Results for \u201C   \u201D"));
    }

    void textsAndMenus()
    {
        ManualClock clock;
        auto movies = model(Section::Movies);
        SectionScreenState s(Section::Movies, movies.get(), m_lang.get(), &clock);
        // "all" and a single category share one text; favourites and continue watching have their
        // own.
        const std::pair<const char *, const char *> empties[] = {
            {"all", "empty.category"}, {"favs", "empty.favs"}, {"cont", "empty.continue"}, {"c:9", "empty.category"}};
        for (const auto &[sel, key] : empties) {
            movies->setSel(CatSel::fromText(sel));
            QCOMPARE(s.emptyText(), m_lang->t(key));
        }
        // The testers stay attached for the rest of the test, so they also check the signals the
        // lists send when the catalog changes below.
        QAbstractItemModelTester rowsTester(s.categoryRows());
        QAbstractItemModelTester menuTester(s.categoryMenu());
        // The column has an entry without a selection between the fixed entries and the
        // categories, and the menu has not. This shifts the positions: "c:7" is row 4 in the
        // column but row 3 in the menu.
        QCOMPARE(column(s.categoryRows(), CategoryListModel::SelRole),
                 (QStringList{"all", "favs", "cont", "", "c:7", "c:9"}));
        QCOMPARE(column(s.categoryMenu(), CategoryListModel::TitleRole),
                 (QStringList{m_lang->t("cats.all.movies"), m_lang->t("cats.favs"), m_lang->t("cats.continue"),
                              "Drama", "Kids"}));
        QCOMPARE(s.categoryRows()->rowOf("c:9"), 5);
        QCOMPARE(s.categoryRows()->rowOf("c:8"), -1);
        QCOMPARE(s.categoryMenu()->selAt(3), QString("c:7"));

        // A new catalog reaches both lists.
        SectionCatalog bigger;
        bigger.categories = {Category{"7", "Drama"}, Category{"9", "Kids"}, Category{"11", "News"}};
        movies->setCatalog(bigger);
        // Three fixed entries, the one without a selection and three categories make 7. In the
        // menu the new category comes last, at 3 + 2 = 5.
        QCOMPARE(s.categoryRows()->rowCount(), 7);
        QCOMPARE(s.categoryMenu()->rowOf("c:11"), 5);

        // The sort menu: five modes, the current one checked.
        movies->setSort(SortMode::Az);
        const QVariantList sorts = s.sortMenu();
        QCOMPARE(sorts.size(), 5);
        int checked = 0;
        for (const QVariant &v : sorts) {
            const QVariantMap m = v.toMap();
            // The current mode is marked only by a check mark and a blank before its title, so the
            // title's start is what is tested.
            if (m.value("title").toString().startsWith(QString::fromUtf8("\u2713 "))) {
                ++checked;
                QCOMPARE(m.value("mode").toString(), QString("az"));
            }
        }
        // Needed besides the check in the loop, which would pass unnoticed if no entry were
        // marked.
        QCOMPARE(checked, 1);
        // Takes the mode as text and passes it on to the model, as the next line shows.
        s.pickSort("rating");
        QCOMPARE(movies->sort(), SortMode::Rating);

        // Live TV: no continue watching, three sort modes.
        auto live = model(Section::Live);
        SectionScreenState l(Section::Live, live.get(), m_lang.get(), &clock);
        // -1 means the entry is absent, in the column as well as in the menu.
        QCOMPARE(l.categoryRows()->rowOf("cont"), -1);
        QCOMPARE(l.categoryMenu()->rowOf("cont"), -1);
        QCOMPARE(l.sortMenu().size(), 3);
    }
};

// Needs no GUI: the screen's state and its list models are tested without any view.
QTEST_GUILESS_MAIN(TestSectionScreen)
#include "tst_sectionscreen.moc"
