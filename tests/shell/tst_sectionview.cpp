// The section screen in the application's window against the sample
// operator: Movies and Live TV, wide and narrow, a movie and a series detail
// page, a channel picked for the preview. Screenshots: section-*.png in the
// test's build folder.
#include "appfixture.h"
#include "fonts.h"
#include "sectionmodel.h"
#include "testsupport.h"

#include <QCursor>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)

class TestSectionView : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> m_f;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    // The section screen now shown (the old one may still be fading out).
    QQuickItem *view() const
    {
        for (QQuickItem *i : m_window->findChildren<QQuickItem *>("sectionView"))
            if (i->parentItem() && i->parentItem()->opacity() > 0.99 && i->isEnabled())
                return i;
        return nullptr;
    }
    QQuickItem *inView(const char *name) const
    {
        QQuickItem *v = view();
        return v ? v->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    // A property of the screen now shown; invalid while there is none.
    QVariant viewProperty(const char *name) const
    {
        QQuickItem *v = view();
        return v ? v->property(name) : QVariant();
    }
    QObject *sectionModel() const { return viewProperty("sectionModel").value<QObject *>(); }
    void resize(int w, int h)
    {
        m_window->resize(w, h);
        QTRY_COMPARE(viewProperty("width").toReal(), qreal(w));
    }
    void shot(const QString &name)
    {
        QTest::qWait(700); // fades, pictures from loopback
        const QImage img = m_window->grabWindow();
        QVERIFY(!img.isNull());
        QVERIFY(img.save(QStringLiteral(SHOT_DIR "/section-%1.png").arg(name)));
    }
    // The preview's header (clock, logo, web address) and its now line stay
    // inside the preview column.
    void previewFits()
    {
        QQuickItem *column = inView("livePreview");
        QVERIFY(column);
        for (const char *name : {"liveHeader", "liveWebAddress", "nowLine", "nowProgramme"}) {
            QQuickItem *i = inView(name);
            QVERIFY2(i, name);
            const QRectF r = i->mapRectToItem(column, QRectF(0, 0, i->width(), i->height()));
            QVERIFY2(r.left() >= -0.5 && r.right() <= column->width() + 0.5,
                     qPrintable(QString("%1 spans %2..%3 of %4").arg(name).arg(r.left()).arg(r.right()).arg(column->width())));
        }
    }
    // The heading of the section shows whole (in the layout's own place:
    // over the grid, or over the channel list in the wide Live TV).
    void headingWhole(const char *size)
    {
        QTRY_VERIFY(view());
        int shown = 0;
        for (QQuickItem *h : view()->findChildren<QQuickItem *>(QStringLiteral("sectionHeading"))) {
            if (!h->isVisible())
                continue;
            ++shown;
            QTRY_VERIFY2(!h->property("truncated").toBool(),
                         qPrintable(QString("at %1 the heading \"%2\" is cut to %3 px of %4")
                                        .arg(size, h->property("text").toString())
                                        .arg(h->width())
                                        .arg(h->property("implicitWidth").toReal())));
        }
        QVERIFY2(shown > 0, size);
    }
    // The one tooltip the screens share (it shows for whichever item asks).
    QObject *toolTip()
    {
        if (!m_tip) {
            QQuickItem *anchor = inView("catsHeader");
            QQmlExpression e(qmlContext(anchor), anchor, QStringLiteral("ToolTip.toolTip"));
            m_tip = e.evaluate().value<QObject *>();
        }
        return m_tip;
    }
    QPointer<QObject> m_tip;
    static bool shows(QObject *tip, const QString &text)
    {
        return tip && tip->property("visible").toBool() && tip->property("text").toString() == text;
    }
    bool tipShows(const QString &text) { return shows(toolTip(), text); }
    // The tooltip of one of the rail's rows: its own, or else the one the
    // screens share.
    QObject *railTip(const char *row) const
    {
        QQuickItem *item = inView(row);
        if (!item)
            return nullptr;
        if (auto *own = item->findChild<QObject *>(QStringLiteral("railTip")))
            return own;
        QQmlExpression e(qmlContext(item), item, QStringLiteral("ToolTip.toolTip"));
        return e.evaluate().value<QObject *>();
    }
    // The pointer goes to `at`, the display's own with it: a crossing event
    // the display still sends for an earlier resize of the window would
    // otherwise put the hover back where its pointer was left.
    void pointTo(QPoint at)
    {
        QCursor::setPos(m_window->screen(), m_window->mapToGlobal(at));
        QTest::mouseMove(m_window, at);
    }
    void hover(QQuickItem *target)
    {
        QVERIFY(target);
        pointTo(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    QObject *screen() const { return viewProperty("screen").value<QObject *>(); }

    // The top band of a detail page shows its blurred picture, not the
    // plain background: on average its pixels stand off Theme.bg.
    void backdropShows(const char *layer)
    {
        QQuickItem *page = inView(layer);
        QVERIFY(page);
        QQuickItem *backdrop = page->findChild<QQuickItem *>("detailBackdrop");
        QVERIFY(backdrop);
        QTRY_VERIFY_WITH_TIMEOUT(backdrop->property("loaded").toBool(), 10000);
        const QColor bg("#130923");
        double off = 0;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                // Right of the back button, above the poster and the title.
                const QImage top = m_window->grabWindow().copy(QRect(m_window->width() / 3, 2, m_window->width() / 2, 50));
                qint64 sum = 0;
                for (int y = 0; y < top.height(); ++y)
                    for (int x = 0; x < top.width(); ++x) {
                        const QColor c = top.pixelColor(x, y);
                        sum += std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green())
                            + std::abs(c.blue() - bg.blue());
                    }
                off = double(sum) / (top.width() * top.height());
                return off > 12;
            }(),
            qPrintable(QString("the top band is %1 off the background").arg(off)), 5000);
    }
    void goSection(const QString &s)
    {
        m_f->app.goSection(s);
        QTRY_VERIFY(view() && view()->property("section").toString() == s);
        QTRY_VERIFY_WITH_TIMEOUT(sectionModel() && sectionModel()->property("ready").toBool(), 10000);
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        m_f = std::make_unique<AppFixture>();
        QVERIFY(m_f->started);
        TestSupport::run(m_f->remote.refresh());
        const auto ok = TestSupport::run(m_f->app.login("demo", "demo", true));
        QVERIFY(ok.ok());
        for (Section s : AllSections) {
            m_f->content.download(s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_f->content.isReady(Section::Live) && m_f->content.isReady(Section::Movies)
                                     && m_f->content.isReady(Section::Series), 60000);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_f->root.expose(m_engine.get());
        m_engine->load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void moviesWideAndNarrow()
    {
        goSection("movies");
        QVERIFY(viewProperty("wide").toBool());
        QVERIFY(inView("sectionHeading"));
        QCOMPARE(inView("sectionHeading")->property("text").toString(), m_f->root.lang().t("cats.all.movies"));
        QVERIFY(inView("catsList"));   // the column starts open
        headingWhole("1280x800");
        shot("movies-1280x800");
        resize(960, 620);
        headingWhole("960x620");
        shot("movies-960x620");
        m_window->setMinimumSize(QSize(600, 500));
        resize(761, 700);
        QVERIFY(viewProperty("wide").toBool());
        resize(760, 700);
        QVERIFY(!viewProperty("wide").toBool());
        QVERIFY(inView("compactCats") && inView("compactCats")->isVisible());
        shot("movies-760x700");
        resize(1280, 800);
    }

    // A hidden section screen (under a page, fading in) keeps its layout:
    // the grid keeps its size rather than growing over the search bar's room.
    void layoutHoldsWhileHidden()
    {
        QQuickItem *grid = inView("posterGrid");
        QVERIFY(grid);
        const QSizeF size = grid->size();
        view()->setVisible(false);
        const QSizeF hidden = grid->size();
        view()->setVisible(true);
        QCOMPARE(hidden, size);
        QCOMPARE(grid->size(), size);
    }

    // Hovering shows the tooltips of the rail's toggle and the column's
    // header; a route change takes a shown tooltip away with its screen.
    void tooltips()
    {
        const QString collapse = m_f->root.lang().t("menu.collapse");
        hover(inView("catsHeader"));
        QTRY_VERIFY(tipShows(collapse));
        hover(inView("railToggle")); // the rail opens under the pointer
        QTRY_VERIFY(screen() && screen()->property("railOpen").toBool());
        QPointer<QObject> tip = railTip("railToggle");
        QTRY_VERIFY(shows(tip, collapse));
        QTRY_COMPARE(tip->property("opacity").toDouble(), 1.0);
        m_f->app.goHome();
        QTRY_VERIFY(!tip || !tip->property("visible").toBool());
        pointTo(QPoint(m_window->width() - 20, m_window->height() - 20));
        goSection("movies");
    }

    // Each of the rail's rows shows its tooltip beside itself, not over the
    // row above; and a tooltip shown when the rail collapses by itself, the
    // pointer resting where it was, goes with the rail's labels.
    void railTipsBesideTheirRows_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("key");
        QTest::newRow("toggle") << QByteArray("railToggle") << QStringLiteral("menu.main");
        QTest::newRow("Live TV") << QByteArray("railLive") << QStringLiteral("home.live");
        QTest::newRow("Series") << QByteArray("railSeries") << QStringLiteral("home.series");
    }
    void railTipsBesideTheirRows()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, key);
        pointTo(QPoint(m_window->width() - 20, m_window->height() - 20));
        screen()->setProperty("railOpen", false);
        QQuickItem *item = inView(row.constData());
        QVERIFY(item);
        QTRY_COMPARE(item->width(), 48.0); // collapsed
        // The rail open (its rows below the logo move down as the logo
        // grows), the pointer on the row's icon, where the collapsed rail
        // keeps a row too.
        screen()->setProperty("railOpen", true);
        QTRY_COMPARE(item->width(), 184.0);
        pointTo(item->mapToScene(QPointF(22, item->height() / 2)).toPoint());
        const QString text = m_f->root.lang().t(row == "railToggle" ? "menu.collapse" : key);
        QObject *tip = railTip(row.constData());
        QTRY_VERIFY(shows(tip, text));
        auto *popupItem = tip->property("contentItem").value<QQuickItem *>();
        QVERIFY(popupItem && popupItem->parentItem());
        QCOMPARE(popupItem->property("text").toString(), text); // drawn, not only held
        QQuickItem *box = popupItem->parentItem(); // the popup's own item
        const QRectF tipRect = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        const QRectF rowRect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QVERIFY2(tipRect.left() >= rowRect.right() && tipRect.center().y() > rowRect.top()
                     && tipRect.center().y() < rowRect.bottom(),
                 qPrintable(QString("the tooltip at %1,%2 %3x%4 for the row at %5,%6 %7x%8")
                                .arg(tipRect.x()).arg(tipRect.y()).arg(tipRect.width()).arg(tipRect.height())
                                .arg(rowRect.x()).arg(rowRect.y()).arg(rowRect.width()).arg(rowRect.height())));
        if (row == "railLive")
            shot("rail-tooltip-1280x800");
        // The rail's own time runs out while the pointer rests.
        screen()->setProperty("railOpen", false);
        QTRY_VERIFY(!tip->property("visible").toBool());
        pointTo(QPoint(m_window->width() - 20, m_window->height() - 20));
    }

    // A detail page takes the pointer: the rail under it neither opens nor
    // shows its tooltip.
    void nothingUnderADetailPageIsHovered()
    {
        pointTo(QPoint(m_window->width() - 20, m_window->height() - 20));
        screen()->setProperty("railOpen", false);
        auto *sm = qobject_cast<SectionModel *>(sectionModel());
        QTRY_VERIFY(sm && sm->count() > 0);
        QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(0)))));
        QQuickItem *page = inView("movieLayer");
        QVERIFY(page);
        // The page is built and has faded in.
        QTRY_VERIFY(page->property("item").value<QObject *>() && page->opacity() == 1.0);
        QQuickItem *toggle = inView("railToggle");
        // Over the rail's toggle and its rows: the hover is the page's alone.
        for (int dy : {0, 60, 120}) {
            pointTo(toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2 + dy)).toPoint());
            QVERIFY(!toggle->property("hovered").toBool());
            QVERIFY(!screen()->property("railOpen").toBool());
        }
        pointTo(QPoint(m_window->width() / 2, m_window->height() / 2));
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
    }

    // The rating and the facts line of a movie page show once the details
    // have arrived, the page having opened before them; and again when the
    // page opens once more.
    void movieFacts()
    {
        auto *sm = qobject_cast<SectionModel *>(sectionModel());
        QVERIFY(sm && sm->count() > 0);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(0)))));
            QObject *movie = view()->property("movie").value<QObject *>();
            QVERIFY(movie);
            QQuickItem *page = inView("movieLayer");
            QTRY_VERIFY(page->property("item").value<QObject *>());
            if (round == 0)
                QVERIFY(!movie->property("loaded").toBool());
            QTRY_VERIFY_WITH_TIMEOUT(movie->property("loaded").toBool(), 10000);
            const QString rating = movie->property("rating").toString();
            const QString facts = movie->property("facts").toString();
            QVERIFY(!rating.isEmpty());
            QCOMPARE(facts.count(QStringLiteral(" · ")), 2); // year · duration · genre
            QQuickItem *ratingText = inView("detailRating");
            QQuickItem *factsText = inView("detailFacts");
            QVERIFY(ratingText && factsText);
            QTest::qWaitFor([&] { return ratingText->isVisible() && factsText->isVisible(); });
            const bool shown = ratingText->isVisible() && factsText->isVisible();
            const QStringList texts{ratingText->property("text").toString(), factsText->property("text").toString()};
            if (round == 0)
                shot("movie-facts-1280x800");
            // The page goes (with its texts) before the checks, so a failure leaves the next test a clean screen.
            view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
            QTRY_VERIFY(!page->property("active").toBool());
            QVERIFY(shown);
            QCOMPARE(texts, QStringList({rating, facts}));
        }
    }

    void movieDetail()
    {
        auto *sm = qobject_cast<SectionModel *>(sectionModel());
        QVERIFY(sm && sm->count() > 0);
        QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(0)))));
        QObject *movie = view()->property("movie").value<QObject *>();
        QVERIFY(movie);
        QTRY_VERIFY_WITH_TIMEOUT(movie->property("loaded").toBool(), 10000);
        QCOMPARE(movie->property("name").toString(), sm->movieAt(0).name);
        backdropShows("movieLayer");
        shot("movie-detail-1280x800");
        resize(960, 620);
        shot("movie-detail-960x620");
        resize(1280, 800);
        // Play, then the player's close shows the page again; back shows the grid.
        QQuickItem *play = view()->findChild<QQuickItem *>("detailPlay");
        QVERIFY(play);
        QVERIFY(QMetaObject::invokeMethod(play, "clicked"));
        QTRY_VERIFY(!viewProperty("playing").isNull());
        view()->setProperty("playing", QVariant::fromValue<QObject *>(nullptr));
        QVERIFY(view()->property("movie").value<QObject *>());
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
    }

    void seriesDetail()
    {
        goSection("series");
        auto *sm = qobject_cast<SectionModel *>(sectionModel());
        QVERIFY(sm && sm->count() > 0);
        QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(0)))));
        QObject *show = view()->property("show").value<QObject *>();
        QVERIFY(show);
        QTRY_VERIFY_WITH_TIMEOUT(show->property("loaded").toBool(), 10000);
        backdropShows("seriesLayer");
        shot("series-detail-1280x800");
        resize(960, 620);
        shot("series-detail-960x620");
        resize(1280, 800);
    }

    void liveWideAndNarrow()
    {
        goSection("live");
        headingWhole("1280x800");
        // In Spanish, whose heading is the longer one, from here on.
        Lang &lang = m_f->root.lang();
        if (lang.code() != QLatin1String("es"))
            lang.toggle();
        QCOMPARE(lang.code(), QStringLiteral("es"));
        QTRY_VERIFY(view() && view()->property("section").toString() == QLatin1String("live")
                    && inView("sectionHeading")
                    && inView("sectionHeading")->property("text").toString() == lang.t("cats.all.live"));
        QObject *channels = viewProperty("channels").value<QObject *>();
        QVERIFY(channels);
        QTRY_VERIFY(channels->property("count").toInt() > 0);
        headingWhole("1280x800, in Spanish");
        if (QTest::currentTestFailed())
            return;
        shot("live-1280x800");
        // A first tap in the wide layout selects for the preview.
        QVariant played;
        QVERIFY(QMetaObject::invokeMethod(channels, "tap", Q_RETURN_ARG(QVariant, played), Q_ARG(int, 0), Q_ARG(bool, true)));
        QVERIFY(!played.isValid() || played.isNull());
        QVERIFY(channels->property("hasSelection").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!channels->property("nowText").toString().isEmpty(), 10000);
        previewFits();
        if (QTest::currentTestFailed())
            return;
        shot("live-selected-1280x800");
        resize(960, 620);
        previewFits();
        if (QTest::currentTestFailed())
            return;
        headingWhole("960x620");
        shot("live-960x620");
        m_window->setMinimumSize(QSize(600, 500));
        resize(760, 700);
        headingWhole("760x700");
        shot("live-760x700");
        resize(1280, 800);
    }
};

QTEST_MAIN(TestSectionView)
#include "tst_sectionview.moc"
