/*
 * Drives one real window through a fixed run of slots. The operator's lists are read into a
 * catalog, which goes through SectionModel and PosterGridModel to the QML page as context
 * properties. The slots share the window, library and models and run in the order they are
 * declared, so each sees what the earlier ones left: the smaller size set in `smallestWindow`
 * holds for the later pictures, and `emptyResult` comes last because it empties the grid.
 */
#include "fonts.h"
#include "lang.h"
#include "library.h"
#include "postergridmodel.h"
#include "prefs.h"
#include "remoteimages.h"
#include "sampleoperator.h"
#include "sectionmodel.h"
#include "xtreamclient.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_BrowserPlugin)

// The Movies grid in a window against the sample operator's pictures: the
// posters load, and a missing poster, one that is no picture and a file:
// address show the film symbol instead.
class TestBrowserScreen : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The order of these members matters: later ones are given raw pointers or references to
    // earlier ones, and members are destroyed in reverse, so each user goes before what it uses.
    std::unique_ptr<SampleOperator> m_op;
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<Lang> m_lang;
    std::unique_ptr<SectionModel> m_section;
    std::unique_ptr<PosterGridModel> m_posters;
    std::unique_ptr<ImageNetworkFactory> m_images;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // The engine's root object, owned by the engine, so the pointer is dead once `cleanupTestCase`
    // has run.
    QQuickWindow *m_window = nullptr;
    QString m_localFile;

    // The picture of the cell of a movie id, when its cell is built.
    // Every item under `root` with that object name, through the visual tree
    // (delegates of views are not children of the window as objects).
    static void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
    {
        // Goes depth first and adds each match before its own descendants; `root` itself is not
        // tested.
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    QQuickItem *posterOf(qint64 id) const
    {
        // The tree is searched anew on each call, so a caller that retries also finds a cell built
        // in the meantime. The cell, which carries `posterId`, is two parents above the picture; a
        // hidden cell is passed over.
        QList<QQuickItem *> posters;
        collect(m_window->contentItem(), QStringLiteral("poster"), posters);
        for (QQuickItem *img : posters)
            if (img->parentItem() && img->parentItem()->parentItem()
                && img->parentItem()->parentItem()->property("posterId").toLongLong() == id
                && img->parentItem()->parentItem()->isVisible())
                return img;
        return nullptr;
    }
    void shot(const QString &name)
    {
        // A failed QVERIFY here marks the test as failed but returns only from this helper, so the
        // calling slot goes on.
        const QImage img = m_window->grabWindow();
        QVERIFY(!img.isNull());
        QVERIFY(img.save(QStringLiteral(SHOT_DIR "/browser-%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before any QML that imports the controls is loaded; later it
        // has no effect.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        SampleOperatorOptions o;
        o.panelKey = QString(40, QChar('k'));
        o.iptvServers = 1;
        m_op = std::make_unique<SampleOperator>(o);
        QVERIFY(m_op->start());
        IptvServer *server = m_op->iptvServers().first();

        SectionCatalog c;
        c.categories = *XtreamClient::readCategories(server->catalog().vodCategories());
        c.movies = *XtreamClient::readVod(server->catalog().vodStreams());
        // The first three cells: a missing poster, a page that is no picture,
        // and a local file (which must not load, though it exists).
        m_localFile = m_dir.filePath("local.png");
        // A valid picture, so if it does not show, the cause is its address and not its content.
        QImage local(40, 60, QImage::Format_RGB32);
        local.fill(Qt::red);
        QVERIFY(local.save(m_localFile));
        c.movies[0].icon = server->baseUrl() + "/images/vod/w600_and_h900/missing-poster.jpg";
        // Faults are keyed by the path alone, while the icon holds the full address; the two must
        // name the same path.
        server->http().setFault("/images/vod/w600_and_h900/missing-poster.jpg", HttpFault{404});
        c.movies[1].icon = server->baseUrl() + "/images/vod/w600_and_h900/page-poster.jpg";
        // The request itself succeeds with 200, so this case fails only when the body is decoded,
        // unlike the 404 above.
        server->http().setFault("/images/vod/w600_and_h900/page-poster.jpg",
                                HttpFault{200, QByteArray("<html>no picture</html>")});
        c.movies[2].icon = QUrl::fromLocalFile(m_localFile).toString();
        // The rest keep the operator's addresses; some of those fail on their own.

        m_prefs = std::make_unique<Prefs>(m_dir.filePath("prefs.ini"));
        m_library = std::make_unique<Library>(m_prefs.get());
        m_library->attach("s1_demo");
        // Movie 3 gets both marks and is exactly half watched (1800 of 3600), which `starAndBar`
        // checks. Movie 4 must stay without either, as it is the counterexample there.
        m_library->toggleFav(Library::key(Section::Movies, c.movies[3].id));
        m_library->setProgress(Library::key(Section::Movies, c.movies[3].id), 1800, 3600);
        m_library->setProgress(Library::key(Section::Movies, c.movies[5].id), 300, 3600);
        m_lang = std::make_unique<Lang>(*m_prefs, QStringList{"en-US"});
        m_section = std::make_unique<SectionModel>(
            Section::Movies, SectionModel::Services{nullptr, m_library.get(), m_prefs.get(), m_lang.get(), nullptr});
        // The catalog's own order makes cell i show `movies[i]`. The slots pick their cells by
        // that index, so another sort could move them out of the window.
        m_section->setSort(SortMode::Original);
        m_section->setCatalog(c);
        QTRY_COMPARE(m_section->count(), int(c.movies.size()));
        m_posters = std::make_unique<PosterGridModel>(m_section.get(), m_library.get());

        m_images = std::make_unique<ImageNetworkFactory>(m_dir.filePath("images"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        // The factory must be set before anything is loaded. The engine does not take ownership of
        // it, so `m_images` has to outlive the engine.
        m_engine->setNetworkAccessManagerFactory(m_images.get());
        // Both models are set before the load, so the page's bindings find them when first
        // evaluated.
        m_engine->rootContext()->setContextProperty("sectionModel", m_section.get());
        m_engine->rootContext()->setContextProperty("posterModel", m_posters.get());
        m_engine->load(QUrl::fromLocalFile(QStringLiteral(HARNESS_QML)));
        // `load` returns nothing; a page that fails to load shows up as an empty list of root
        // objects.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // The engine goes first, with its window and bindings, while the models and the factory
        // they use still exist.
        m_engine.reset();
    }

    void postersLoadAndFailuresShowTheSymbol()
    {
        const SectionCatalog &c = m_section->catalog();
        // Waits first for the cell and then for its picture: the second line calls `property` on
        // the result, which would be a null pointer if the cell were not built yet.
        QTRY_VERIFY_WITH_TIMEOUT(posterOf(c.movies[4].id), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(posterOf(c.movies[4].id)->property("loaded").toBool(), 15000);
        QVERIFY(posterOf(c.movies[6].id));
        QTRY_VERIFY_WITH_TIMEOUT(posterOf(c.movies[6].id)->property("loaded").toBool(), 15000);
        // The picture of a poster has come to its end: drawn, failed, or
        // never asked for (no address it loads).
        const auto settled = [](QQuickItem *poster) {
            // The image is recognised by class name, as its C++ class is private to Qt. Status 2
            // (Loading) is not settled, nor is Null with a source set, since that load has yet to
            // start.
            for (QQuickItem *child : poster->childItems())
                if (child->inherits("QQuickImageBase")) {
                    const int status = child->property("status").toInt();
                    return status == 1 /* Ready */ || status == 3 /* Error */
                           || (status == 0 /* Null */ && child->property("source").toUrl().isEmpty());
                }
            return false;
        };
        for (int i : {0, 1, 2}) {
            QQuickItem *p = posterOf(c.movies[i].id);
            QVERIFY(p);
            QTRY_VERIFY2_WITH_TIMEOUT(settled(p), qPrintable(QString::number(i)), 15000);
            // Checked only after the picture has settled; before that, `loaded` would be false for
            // a good picture too, and the check would prove nothing.
            QVERIFY2(!p->property("loaded").toBool(), qPrintable(QString::number(i)));
        }
        // The failing ones were really asked for: the symbol is the answer's doing.
        QVERIFY(!m_op->iptvServers().first()->http().requests("/images/vod/w600_and_h900/missing-poster.jpg").isEmpty());
        QVERIFY(!m_op->iptvServers().first()->http().requests("/images/vod/w600_and_h900/page-poster.jpg").isEmpty());
        shot("movies-1280x800");
    }

    void starAndBar()
    {
        const SectionCatalog &c = m_section->catalog();
        QVERIFY(posterOf(c.movies[3].id) && posterOf(c.movies[4].id));
        QQuickItem *cell = posterOf(c.movies[3].id)->parentItem()->parentItem();
        QQuickItem *fav = cell->findChild<QQuickItem *>("favMark");
        QQuickItem *bar = cell->findChild<QQuickItem *>("progressBar");
        QVERIFY(fav && bar);
        QVERIFY(fav->isVisible());
        QVERIFY(bar->isVisible());
        // The first child is the filled part: 1800 of 3600 seconds gives half of the bar's width.
        QCOMPARE(bar->childItems().first()->width(), bar->width() * 0.5);
        QQuickItem *other = posterOf(c.movies[4].id)->parentItem()->parentItem();
        QQuickItem *otherFav = other->findChild<QQuickItem *>("favMark");
        QQuickItem *otherBar = other->findChild<QQuickItem *>("progressBar");
        QVERIFY(otherFav && otherBar);
        QVERIFY(!otherFav->isVisible());
        QVERIFY(!otherBar->isVisible());
        // A star set while shown appears at once.
        m_library->toggleFav(Library::key(Section::Movies, c.movies[4].id));
        // Checked without a wait, so the change has to reach the cell within the `toggleFav` call.
        // Movie 4 stays starred for the slots that follow.
        QVERIFY(otherFav->isVisible());
    }

    void tapOpens()
    {
        const SectionCatalog &c = m_section->catalog();
        QQuickItem *p = posterOf(c.movies[7].id);
        QVERIFY(p);
        // Mouse events take window coordinates, so the centre of the picture is mapped from the
        // item to the scene.
        const QPointF at = p->mapToScene(QPointF(p->width() / 2, p->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at.toPoint());
        // While the list is still empty, `value(0)` gives an invalid variant that reads as 0, so
        // the check just tries again until the tap arrives.
        QTRY_COMPARE(m_window->property("opened").toList().value(0).toLongLong(), c.movies[7].id);
    }

    void smallestWindow()
    {
        m_window->resize(960, 620);
        QTRY_COMPARE(m_window->width(), 960);
        // A plain pause that gives layout and pictures time before the grab; nothing is checked
        // about them here.
        QTest::qWait(1500);
        shot("movies-960x620");
    }

    void scrollingPages()
    {
        QQuickItem *grid = m_window->findChild<QQuickItem *>("posterGrid");
        QVERIFY(grid);
        // One page of 240 is built at the start. Row 239 is the last of it, and showing it asks
        // for the second page, 480 in all, so the catalog needs at least 480 movies.
        QCOMPARE(m_posters->rowCount(), 240);
        // Flick to the end of what is built: the next page is added.
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, 239), Q_ARG(int, 0));
        QTRY_COMPARE(m_posters->rowCount(), 480);
        QTest::qWait(1000);
        shot("movies-scrolled-960x620");
    }

    void emptyResult()
    {
        m_section->setQuery("no movie is called this");
        QTRY_COMPARE(m_section->count(), 0);
        QTest::qWait(100);
        shot("movies-empty-960x620");
    }
};

// The window needs an application object with GUI support, which the guiless variant would not
// create.
QTEST_MAIN(TestBrowserScreen)
#include "tst_browserscreen.moc"
