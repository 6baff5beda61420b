/*
 * Runs the real main window against a sample operator whose names carry markup and walks it from
 * the login notices through home, live, movies and series to the accounts. The test slots share
 * one app, engine and window, built in initTestCase, and depend on the order they are declared in:
 * homeAndMessages signs in and downloads the catalogue that the later ones browse. At each stop
 * expectPlain scans the window's item tree and fails on a marked text not drawn as plain text. The
 * picture's address leads to m_probe, which listens all along, so the last slot can tell from its
 * requests whether anything tried to load it.
 */
#include "appfixture.h"
#include "appplugins.h"
#include "fonts.h"
#include "httpserver.h"
#include "sectionmodel.h"
#include "speedtestmodel.h"
#include "testsupport.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>
#include <functional>

// An operator that puts markup in every name and message it serves: a picture
// from a loopback address, bold text. Every screen shows those names as
// written, never as rich text, and nothing asks for the picture.
class TestMarkupNames : public QObject
{
    Q_OBJECT
    HttpServer m_probe;
    // Built only once m_probe listens, since it contains the probe's address.
    QString m_markup;
    std::unique_ptr<AppFixture> m_f;
    // Declared after m_f so that it is destroyed first: the QML scene goes while the objects
    // exposed to it still exist.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    // Goes up the chain of base classes, because an item given properties of its own in QML
    // reports a generated class name, with QQuickText further up.
    static bool inherits(const QObject *o, const char *name)
    {
        for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
            if (qstrcmp(m->className(), name) == 0)
                return true;
        return false;
    }

    // Texts on screen that hold the operator's markup: how many, and those
    // not drawn as plain text.
    void scan(QQuickItem *from, int &seen, QStringList &rich) const
    {
        // Adds to seen and rich without clearing them, so the caller starts from zero. Hidden
        // items are still descended into, but isVisible is false for anything under a hidden
        // parent, so none of it counts.
        for (QQuickItem *c : from->childItems()) {
            if (c->isVisible() && (inherits(c, "QQuickText") || inherits(c, "QQuickTextEdit"))) {
                const QString text = c->property("text").toString();
                if (text.contains(QStringLiteral("<b>"))) {
                    ++seen;
                    // A Text left at its default, AutoText, counts as rich too: it would detect
                    // the tags by itself. Only an explicit PlainText passes.
                    if (c->property("textFormat").toInt() != Qt::PlainText)
                        rich << text;
                }
            }
            scan(c, seen, rich);
        }
    }
    // The whole window (popups and tooltips included: they live in its overlay).
    void expectPlain(const char *where, bool mustSee = true)
    {
        QTest::qWait(300); // transitions, late bindings
        int seen = 0;
        QStringList rich;
        // Clears its results first because QTRY_VERIFY2 calls it repeatedly; otherwise a rich text
        // from a passing state would stay in the list. With mustSee false the first look is
        // enough, even if it finds no markup, but rich texts still fail the check below.
        const auto look = [&] {
            seen = 0;
            rich.clear();
            scan(m_window->contentItem(), seen, rich);
            return seen > 0 || !mustSee;
        };
        QTRY_VERIFY2(look(), qPrintable(QStringLiteral("no operator name shown on %1").arg(where)));
        QVERIFY2(rich.isEmpty(), qPrintable(QStringLiteral("%1: rich text: %2").arg(where, rich.join(" | "))));
        QVERIFY(m_window->grabWindow().save(QStringLiteral(SHOT_DIR "/markup-%1.png").arg(where)));
    }
    // Depth first along the visual tree, not the QObject tree, so popups shown in the window's
    // overlay are found as well.
    QQuickItem *find(QQuickItem *from, const QString &name) const
    {
        for (QQuickItem *c : from->childItems()) {
            if (c->objectName() == name && c->isVisible())
                return c;
            if (QQuickItem *f = find(c, name))
                return f;
        }
        return nullptr;
    }
    // While sections cross-fade two views can exist; the one wanted is enabled and its parent
    // practically opaque. Null in the middle of a fade, so callers wait for it.
    QQuickItem *view() const
    {
        for (QQuickItem *i : m_window->findChildren<QQuickItem *>("sectionView"))
            if (i->parentItem() && i->parentItem()->opacity() > 0.99 && i->isEnabled())
                return i;
        return nullptr;
    }
    void goSection(const QString &s)
    {
        closePopups();
        m_f->app.goSection(s);
        QTRY_VERIFY_WITH_TIMEOUT(view() && view()->property("section").toString() == s, 15000);
        QObject *model = view()->property("sectionModel").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(model->property("ready").toBool(), 10000);
    }
    void closePopups()
    {
        // Notices can follow one another, so it looks again after each close, five times at most.
        // The wait comes before the look, to give a closing popup time to go and the next one time
        // to open.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(400);
            QQuickItem *close = find(m_window->contentItem(), "popupClose");
            if (!close)
                return;
            QVERIFY(QMetaObject::invokeMethod(close, "clicked"));
        }
    }

private slots:
    void initTestCase()
    {
        m_probe.route("/", [](const HttpRequest &) { return HttpResponse::notFound(); });
        QVERIFY(m_probe.listen());
        m_markup = QStringLiteral("<img src=\"%1/probe.png\" width=40 height=40><b>").arg(m_probe.baseUrl());
        // Has to come before any QML that imports Controls is loaded; the style can't be changed
        // afterwards.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        SampleOperatorOptions o = AppFixture::operatorOptions();
        o.markup = m_markup;
        m_f = std::make_unique<AppFixture>(o, Clock::system());
        QVERIFY(m_f->started);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_f->root.expose(m_engine.get());
        m_engine->load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // The notices before sign-in pop up over the login form.
    void loginNotices()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_f->app.route(), Route::login(false), 15000);
        QTRY_VERIFY(find(m_window->contentItem(), "popupClose"));
        expectPlain("login-notice");
        closePopups();
    }

    void homeAndMessages()
    {
        const auto ok = TestSupport::run(m_f->app.login("demo", "demo", true));
        QVERIFY(ok.ok());
        QTRY_COMPARE(m_f->app.route(), Route::home());
        for (Section s : AllSections)
            m_f->content.download(s);
        QTRY_VERIFY_WITH_TIMEOUT(m_f->content.isReady(Section::Live) && m_f->content.isReady(Section::Movies)
                                     && m_f->content.isReady(Section::Series), 60000);
        // The messages after sign-in, once the greeting has brought them, pop up over home.
        QTRY_VERIFY_WITH_TIMEOUT(!m_f->app.inbox().isEmpty(), 10000);
        QTRY_VERIFY(find(m_window->contentItem(), QStringLiteral("popupClose")));
        // Not required to find markup here: home passes without any, as long as none is drawn as
        // rich text.
        expectPlain("home", false);
        closePopups();
    }

    void liveChannelsAndProgrammes()
    {
        goSection("live");
        QVERIFY(view());
        QObject *channels = view()->property("channels").value<QObject *>();
        QVERIFY(channels);
        QTRY_VERIFY(channels->property("count").toInt() > 0);
        QVariant played;
        // The first channels of the sample operator have no programme guide now and then.
        for (int row = 0; row < 5 && channels->property("nowText").toString().isEmpty(); ++row) {
            QVERIFY(QMetaObject::invokeMethod(channels, "tap", Q_RETURN_ARG(QVariant, played), Q_ARG(int, row),
                                              Q_ARG(bool, true)));
            QTest::qWait(500);
        }
        QTRY_VERIFY_WITH_TIMEOUT(channels->property("nowText").toString().contains("<b>"), 10000);
        expectPlain("live");
    }

    // Whether a tooltip (a popup in the overlay) shows operator markup.
    bool tooltipShown(QQuickItem *from) const
    {
        // Not run as a test although it stands among the slots: Qt Test calls only those without
        // arguments that return void.
        for (QQuickItem *c : from->childItems()) {
            if (c->isVisible() && inherits(c, "QQuickPopupItem")) {
                int seen = 0;
                QStringList rich;
                scan(c, seen, rich);
                if (seen > 0)
                    return true;
            }
            if (tooltipShown(c))
                return true;
        }
        return false;
    }

    // A category name cut short shows whole in a tooltip.
    void categoryTooltip()
    {
        goSection("movies");
        QQuickItem *list = find(view(), "catsList");
        QVERIFY(list);
        QQuickItem *row = nullptr;
        // A std::function because the lambda calls itself. Rows whose sel doesn't start with "c:"
        // are passed over.
        const std::function<QQuickItem *(QQuickItem *)> categoryRow = [&](QQuickItem *from) -> QQuickItem * {
            for (QQuickItem *c : from->childItems()) {
                if (c->objectName() == "catRow" && c->isVisible() && c->property("sel").toString().startsWith("c:"))
                    return c;
                if (QQuickItem *f = categoryRow(c))
                    return f;
            }
            return nullptr;
        };
        QTRY_VERIFY((row = categoryRow(list)));
        const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        // Two moves, so that the pointer really travels within the row: for a row centred at (110,
        // 115), first to (110, 113), then to the centre.
        QTest::mouseMove(m_window, at - QPoint(0, 2));
        QTest::mouseMove(m_window, at);
        QTRY_VERIFY_WITH_TIMEOUT(tooltipShown(m_window->contentItem()), 5000);
        expectPlain("movies-tooltip");
        // Leaves the row, so its tooltip doesn't hang over the next test's screen.
        QTest::mouseMove(m_window, QPoint(m_window->width() - 5, m_window->height() - 5));
    }

    void moviesAndDetail()
    {
        goSection("movies");
        expectPlain("movies");
        auto *sm = qobject_cast<SectionModel *>(view()->property("sectionModel").value<QObject *>());
        QVERIFY(sm && sm->count() > 0);
        // Arguments go as QVariant, the type an untyped QML function's parameters have.
        QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(0)))));
        QObject *movie = view()->property("movie").value<QObject *>();
        QVERIFY(movie);
        QTRY_VERIFY_WITH_TIMEOUT(movie->property("loaded").toBool(), 10000);
        expectPlain("movie-detail");
        // A typed null takes the movie off the view again, so the detail page isn't left open for
        // the next test.
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
    }

    void seriesAndEpisodes()
    {
        goSection("series");
        expectPlain("series");
        auto *sm = qobject_cast<SectionModel *>(view()->property("sectionModel").value<QObject *>());
        QVERIFY(sm && sm->count() > 0);
        QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(0)))));
        QObject *show = view()->property("show").value<QObject *>();
        QVERIFY(show);
        QTRY_VERIFY_WITH_TIMEOUT(show->property("loaded").toBool(), 10000);
        expectPlain("series-detail");
        view()->setProperty("show", QVariant::fromValue<QObject *>(nullptr));
    }

    // Saved accounts name their server.
    void accountsScreen()
    {
        m_f->app.goAccounts();
        QTRY_VERIFY(find(m_window->contentItem(), "accountsView"));
        expectPlain("accounts");
    }

    void nothingAskedForThePicture()
    {
        // Means something only as the last slot, after the screens before it have been drawn with
        // the markup.
        QCOMPARE(m_probe.requests().size(), 0);
    }
};

int main(int argc, char **argv)
{
    // The account overlays hold the connection test's web view.
    SpeedTestModel::prepareProcess();
    QGuiApplication app(argc, argv);
    // Declared after app, so the engine and window it owns are destroyed while the application
    // still exists.
    TestMarkupNames test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_markupnames.moc"
