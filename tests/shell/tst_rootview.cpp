#include "appfixture.h"
#include "appplugins.h"
#include "fonts.h"
#include "scheduler.h"
#include "speedtestmodel.h"
#include "storage.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

// The root's timers, held until the test opens them: the intro stays on its
// first step until the test has seen it, however long the window takes to
// come up. Work asked for meanwhile is handed to the timers on opening.
class HeldScheduler : public Scheduler
{
public:
    Handle after(qint64 ms, QObject *owner, std::function<void()> fn) override
    {
        if (m_open)
            return m_timers.after(ms, owner, std::move(fn));
        const Handle h = HeldBit | ++m_next;
        m_held.insert(h, Held{ms, owner, owner != nullptr, std::move(fn)});
        return h;
    }
    void cancel(Handle h) override
    {
        if (m_held.remove(h) > 0)
            return;
        m_timers.cancel(m_handedOn.contains(h) ? m_handedOn.take(h) : h);
    }
    void open()
    {
        m_open = true;
        for (auto it = m_held.begin(); it != m_held.end(); ++it)
            if (!it->hasOwner || it->owner)
                m_handedOn.insert(it.key(), m_timers.after(it->ms, it->owner, std::move(it->fn)));
        m_held.clear();
    }

private:
    static constexpr Handle HeldBit = Handle(1) << 63;
    struct Held
    {
        qint64 ms;
        QPointer<QObject> owner;
        bool hasOwner;
        std::function<void()> fn;
    };
    TimerScheduler m_timers;
    bool m_open = false;
    Handle m_next = 0;
    QMap<Handle, Held> m_held;
    QHash<Handle, Handle> m_handedOn;
};

// The window as a person meets it, against the sample operator: the intro,
// the login form, signing in, home, a movie's page and back, switching user
// and entering a saved account, and a change of language on the way.
class TestRootView : public QObject
{
    Q_OBJECT
    HeldScheduler m_scheduler;
    std::unique_ptr<AppFixture> m_f;
    AppRoot *m_root = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    // Items of the scene by name, through the visual tree (delegates of views
    // and repeaters have no QObject parent to be found by).
    static void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
    {
        if (!from)
            return;
        for (QQuickItem *c : from->childItems()) {
            if (c->objectName() == name)
                out.append(c);
            collect(c, name, out);
        }
    }
    QList<QQuickItem *> items(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(m_window->contentItem(), name, out);
        return out;
    }
    // The named item of the screen now shown (an old screen may still be fading out).
    QQuickItem *item(const char *name) const
    {
        const QList<QQuickItem *> all = items(QString::fromLatin1(name));
        for (QQuickItem *i : all)
            if (fullyShown(i))
                return i;
        return all.value(0);
    }
    // A property of the named item; invalid while there is no such item.
    QVariant prop(const char *name, const char *property) const
    {
        QQuickItem *i = item(name);
        return i ? i->property(property) : QVariant();
    }
    bool isShown(const char *name) const
    {
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }
    static bool fullyShown(QQuickItem *i)
    {
        for (; i; i = i->parentItem())
            if (i->opacity() < 0.99)
                return false;
        return true;
    }
    // The screen now shown (the old one may still be fading out): its route name.
    QString shownRoute() const
    {
        static const QList<QPair<QString, QString>> screens = {
            {"loginView", "login"}, {"enteringView", "entering"}, {"accountsView", "accounts"},
            {"homeView", "home"},   {"introView", "intro"},   {"sectionView", "section"}};
        QString route;
        for (const auto &[name, r] : screens)
            for (QQuickItem *i : items(name))
                if (i->isVisible() && fullyShown(i))
                    route = r;
        return route;
    }
    QQuickItem *visibleWithText(const QString &text) const
    {
        QList<QQuickItem *> todo{m_window->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *i = todo.takeLast();
            if (!i->isVisible())
                continue;
            if (i->property("text").toString() == text && fullyShown(i))
                return i;
            todo << i->childItems();
        }
        return nullptr;
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF p = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, p.toPoint());
    }
    // The popup of the screen now shown that has messages to show, if any.
    QQuickItem *shownPopup() const
    {
        for (QQuickItem *p : items(QStringLiteral("messagePopup")))
            if (p->property("shown").toBool() && p->parentItem() && p->parentItem()->isVisible())
                return p;
        return nullptr;
    }
    // What the operator's notices come from is in: the configuration and,
    // after sign-in, the greeting's inbox. The popup has queued them then.
    void waitForMessages(bool afterSignIn)
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_root->remote().loaded(), 10000);
        if (afterSignIn)
            QTRY_VERIFY_WITH_TIMEOUT(!m_root->app().property("inbox").toList().isEmpty(), 10000);
    }
    // The operator's notices pop up over a screen: close them as a person would.
    void closePopup(bool afterSignIn)
    {
        waitForMessages(afterSignIn);
        if (QTest::currentTestFailed())
            return;
        for (int i = 0; i < 5; ++i) {
            QQuickItem *popup = shownPopup();
            if (!popup)
                return;
            QQuickItem *close = inside(popup, "popupClose");
            QVERIFY(close);
            QTRY_VERIFY(fullyShown(close)); // faded in
            click(close);
            // Gone, unless more messages were queued meanwhile.
            QTRY_VERIFY(!popup->isVisible() || popup->property("shown").toBool());
        }
        QFAIL("the notices kept popping up");
    }
    // Waits for the window's next frame: layouts have been polished by then.
    void nextFrame()
    {
        QSignalSpy frames(m_window, &QQuickWindow::afterAnimating);
        m_window->update();
        QTRY_VERIFY(frames.count() > 0);
    }
    // Whether the pull-down of a menu (a LumMenu's label) has finished opening.
    static bool menuOpened(QQuickItem *label)
    {
        if (!label)
            return false;
        for (QObject *c : label->children())
            if (c->metaObject()->indexOfProperty("opened") >= 0 && c->property("opened").toBool())
                return true;
        return false;
    }
    // A screenshot at the smallest window, then back to the default size.
    void atMinimumSize(const QString &name)
    {
        m_window->resize(960, 620);
        QTRY_COMPARE(m_window->size(), QSize(960, 620));
        shot(name);
        m_window->resize(1280, 800);
        QTRY_COMPARE(m_window->size(), QSize(1280, 800));
    }
    QRectF sceneRect(QQuickItem *i) const
    {
        return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
    }
    QQuickItem *inside(QQuickItem *from, const char *name) const
    {
        QList<QQuickItem *> found;
        collect(from, QString::fromLatin1(name), found);
        return found.value(0);
    }
    // How many shader effects (the dimmed picture's grey) an item holds.
    static int effectsIn(QQuickItem *from)
    {
        if (!from)
            return 0;
        int n = QString::fromLatin1(from->metaObject()->className()).contains(QLatin1String("ShaderEffect")) ? 1 : 0;
        for (QQuickItem *c : from->childItems())
            n += effectsIn(c);
        return n;
    }
    // Types into a text field as a person would.
    void type(QQuickItem *field, const QString &text)
    {
        QVERIFY(field);
        QTRY_VERIFY(fullyShown(field)); // the screen has faded in
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    void shot(const QString &name, int settleMs = 450)
    {
        QTest::qWait(settleMs); // let the fade end
        const QImage img = m_window->grabWindow();
        QVERIFY(!img.isNull());
        QVERIFY(img.save(QStringLiteral(SHOT_DIR "/rootview-%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        m_f = std::make_unique<AppFixture>([this](AppRootOptions &o) { o.scheduler = &m_scheduler; });
        QVERIFY(m_f->started);
        m_root = &m_f->root;

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_root->expose(m_engine.get());
        m_engine->load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void theWindow()
    {
        QCOMPARE(m_window->size(), QSize(1280, 800));
        QCOMPARE(m_window->minimumSize(), QSize(960, 620));
        QCOMPARE(m_window->title(), QString());
        QCOMPARE(m_window->color(), QColor("#130923"));
        QCOMPARE(m_root->app().route(), Route::intro());
    }

    void introLeadsToTheLoginForm()
    {
        // The intro waits on its first step (its timers are held) until seen.
        QTRY_COMPARE(shownRoute(), QString("intro"));
        QQuickItem *intro = item("introView");
        QVERIFY(intro);
        const QPointer<QObject> script = intro->property("script").value<QObject *>();
        QVERIFY(script);
        QCOMPARE(script->property("step").toInt(), 1);
        m_scheduler.open();
        // The word has landed, the light is crossing (unless a busy machine went past it).
        QTRY_VERIFY_WITH_TIMEOUT(!script || script->property("step").toInt() >= 10, 10000);
        if (script && script->property("step").toInt() == 10)
            shot("intro", 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->app().route(), Route::login(false), 10000);
        QTRY_COMPARE(shownRoute(), QString("login"));
        // The intro refreshed the configuration.
        QTRY_VERIFY_WITH_TIMEOUT(m_root->remote().loaded(), 10000);
        shot("login-en");
        closePopup(false);
    }

    void aLanguageChangeKeepsTheRouteAndDropsTyping()
    {
        QQuickItem *user = item("userField");
        QVERIFY(user);
        user->setProperty("text", "typed");
        QCOMPARE(prop("signInButton", "text").toString(), QString("Sign in"));
        m_root->lang().toggle();
        QTRY_COMPARE(m_root->lang().code(), QString("es"));
        QCOMPARE(m_root->app().route(), Route::login(false));
        QTRY_COMPARE(prop("signInButton", "text").toString(), QString("Entrar"));
        QTRY_COMPARE(prop("userField", "text"), QVariant(QString()));
        shot("login-es");
        m_root->lang().toggle();
        QTRY_COMPARE(m_root->lang().code(), QString("en"));
        // The old tree goes away once the event loop runs.
        QTRY_COMPARE(items("userField").size(), 1);
    }

    void badPasswordShowsTheErrorText()
    {
        type(item("userField"), "demo");
        type(item("passwordField"), "nope");
        click(item("signInButton"));
        QTRY_COMPARE_WITH_TIMEOUT(prop("loginErrorText", "text").toString(),
                                  m_root->lang().t("login.errBad"), 10000);
        QCOMPARE(m_root->app().route(), Route::login(false));
        shot("login-error");
    }

    // With a cached catalog, the first frame of home already shows it as
    // downloaded: its strip offers an update, never a download.
    void signingInLeadsHome()
    {
        SectionCatalog movies;
        for (int i = 1; i <= 20000; ++i) {
            VodItem m;
            m.id = i;
            m.name = QString("Movie %1").arg(i);
            m.ext = "mp4";
            movies.movies << m;
        }
        movies.updated = QDateTime::currentDateTimeUtc();
        QVERIFY(Storage::writeAtomic(m_root->content().cachePath("s1_demo", Section::Movies), movies.toFile()));

        int homeFrames = 0;
        int updatesOnFirstFrame = 0;
        auto conn = connect(m_window, &QQuickWindow::afterAnimating, this, [&] {
            if (homeFrames > 0 || !item("homeAccount"))
                return;
            ++homeFrames;
            // The visual tree: a repeater's delegates are not QObject children of the window.
            QList<QQuickItem *> items{m_window->contentItem()};
            while (!items.isEmpty()) {
                QQuickItem *i = items.takeLast();
                if (!i->isVisible())
                    continue;
                if (i->property("text").toString() == m_root->lang().t("home.update"))
                    ++updatesOnFirstFrame;
                items << i->childItems();
            }
        });
        type(item("passwordField"), "demo");
        QTest::keyClick(m_window, Qt::Key_Return); // Return in the password field signs in
        QTRY_COMPARE_WITH_TIMEOUT(m_root->app().route(), Route::home(), 10000);
        QTRY_COMPARE(shownRoute(), QString("home"));
        disconnect(conn);
        QCOMPARE(homeFrames, 1);
        QCOMPARE(updatesOnFirstFrame, 1); // Movies only: the other sections have no cache
        QTRY_VERIFY(prop("homeAccount", "text").toString().startsWith("demo"));
        waitForMessages(true);
        QTRY_VERIFY(shownPopup() && fullyShown(shownPopup()));
        shot("home-popup", 0);
        closePopup(true);
        QCOMPARE(m_root->accounts().count(), 1);
        shot("home");
    }

    // A promotion's picture, once shown, stays loaded: coming round again it is
    // there at once, with no reload and no spinner.
    void promotionsComeRoundWithoutReloading()
    {
        const QList<QQuickItem *> pictures = items("promoPicture");
        QCOMPARE(pictures.size(), 2);
        QTRY_COMPARE(pictures[0]->property("status").toInt(), 1); // Image.Ready
        QSignalSpy sourceChanges(pictures[0], SIGNAL(sourceChanged(QUrl)));
        click(item("promoClick"));
        QTRY_VERIFY_WITH_TIMEOUT(!pictures[0]->isVisible(), 20000); // faded out (slow on a busy machine)
        if (!pictures[0]->isVisible())
            click(item("promoClick"));
        // Back by the click, or by the 5 s rotation if it came between.
        QTRY_VERIFY_WITH_TIMEOUT(pictures[0]->isVisible(), 20000);
        QCOMPARE(pictures[0]->property("status").toInt(), 1);
        QCOMPARE(sourceChanges.count(), 0);
    }

    // A tile without a catalog shows its hint; with one it opens the section,
    // and the section leads home again.
    void homeOpensASection()
    {
        // Not downloaded: a hint, no route change. The tile's own click handler
        // is called directly, with no turn of the event loop in between, so
        // the hint is seen before its fade has begun.
        QQuickItem *hint = inside(item("tile_series"), "tileHint");
        QVERIFY(hint && !hint->isVisible());
        QVERIFY(QMetaObject::invokeMethod(item("tile_series"), "open"));
        QCOMPARE(m_root->app().route(), Route::home());
        QCOMPARE(hint->opacity(), 0.0); // fades in
        QTRY_COMPARE(hint->opacity(), 1.0);
        QVERIFY(effectsIn(item("tile_series")) > 0); // dimmed: its picture in grey
        m_root->content().download(Section::Movies);
        QTRY_VERIFY_WITH_TIMEOUT(m_root->content().isReady(Section::Movies), 30000);
        // A lit tile keeps no effect (nor its offscreen copies) for the dimmed look.
        QTRY_COMPARE(effectsIn(item("tile_movies")), 0);
        shot("home-movies-ready");
        // At the smallest window the left column (logo, address, clock and
        // buttons) stays above the tiles.
        m_window->resize(960, 620);
        QTRY_COMPARE(m_window->size(), QSize(960, 620));
        QVERIFY(item("tileRow") && item("homeControls") && item("clockDate") && item("homeLogo"));
        QTRY_COMPARE(prop("tileRow", "height").toReal(), 620 - 108 - 542 / 3.0);
        const qreal tilesTop = sceneRect(item("tileRow")).top();
        QVERIFY2(sceneRect(item("homeControls")).bottom() <= tilesTop - 8,
                 qPrintable(QString("controls end at %1, tiles start at %2")
                                .arg(sceneRect(item("homeControls")).bottom()).arg(tilesTop)));
        QVERIFY(sceneRect(item("clockDate")).bottom() <= tilesTop - 8);
        QVERIFY(sceneRect(item("homeLogo")).bottom() <= sceneRect(item("homeControls")).top());
        atMinimumSize("home-small");
        m_window->resize(960, 1000); // taller than wide: the portrait home
        QTRY_COMPARE(m_window->size(), QSize(960, 1000));
        shot("home-portrait");
        m_window->resize(1280, 800);
        QTRY_COMPARE(m_window->size(), QSize(1280, 800));
        nextFrame(); // the tiles are laid out at this size
        click(item("tile_movies"));
        QTRY_COMPARE(m_root->app().route(), Route::inSection(Section::Movies));
        QTRY_VERIFY(shownRoute().startsWith("section"));
    }

    // A poster opens the movie's page; its back button shows the grid again.
    void aMoviePageAndBack()
    {
        QTRY_VERIFY(item("poster") && item("poster")->isVisible());
        shot("movies");
        click(item("poster"));
        QTRY_VERIFY_WITH_TIMEOUT(item("detailTitle") && item("detailTitle")->isVisible()
                                     && !item("detailTitle")->property("text").toString().isEmpty(),
                                 10000);
        shot("movie-detail");
        QList<QQuickItem *> backs;
        collect(item("movieLayer"), QStringLiteral("backButton"), backs);
        QCOMPARE(backs.size(), 1);
        click(backs.first());
        QTRY_VERIFY(!prop("movieLayer", "active").toBool());
        QVERIFY(isShown("poster"));
        m_root->app().goHome();
        QTRY_COMPARE(shownRoute(), QString("home"));
    }

    // The account menu's "switch user" item leads to the saved accounts.
    void switchingUserLeadsToTheAccounts()
    {
        click(item("userMenu"));
        const QString title = m_root->lang().t("home.switch");
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = visibleWithText(title)) != nullptr);
        QTRY_VERIFY(menuOpened(item("userMenu")));
        nextFrame(); // its rows are laid out
        click(row);
        QTRY_COMPARE(shownRoute(), QString("accounts"));
        QCOMPARE(items("accountTile").size(), 1);
        // The saved account's tile and the add tile end at the same height.
        QQuickItem *tile = item("accountTile");
        QQuickItem *add = item("addTile");
        QVERIFY(tile && add);
        QTRY_COMPARE(sceneRect(add).bottom(), sceneRect(tile).bottom());
        QCOMPARE(sceneRect(add).top(), sceneRect(tile).top());
        // Edit mode fades the add tile out and the remove mark in, and back.
        QQuickItem *mark = inside(tile, "removeMark");
        QVERIFY(mark && !mark->isVisible());
        // (The button's handler is called directly, with no turn of the event
        // loop in between, so each fade is seen before it has begun.)
        QVERIFY(QMetaObject::invokeMethod(item("editButton"), "clicked"));
        QCOMPARE(add->opacity(), 1.0);
        QCOMPARE(mark->opacity(), 0.0);
        QTRY_VERIFY(!add->isVisible());
        QTRY_COMPARE(mark->opacity(), 1.0);
        shot("accounts-editing");
        QVERIFY(QMetaObject::invokeMethod(item("editButton"), "clicked"));
        QCOMPARE(mark->opacity(), 1.0);
        QCOMPARE(add->opacity(), 0.0);
        QTRY_VERIFY(!mark->isVisible());
        QTRY_COMPARE(add->opacity(), 1.0);
        shot("accounts");
        atMinimumSize("accounts-small");
    }

    void enteringFailsThenTriesAgain()
    {
        HttpFault down;
        down.status = 503;
        for (IptvServer *s : m_f->op.iptvServers())
            s->setActionFault("", down);
        click(item("accountTile"));
        QTRY_COMPARE(shownRoute(), QString("entering"));
        QTRY_VERIFY_WITH_TIMEOUT(isShown("enteringError"), 10000);
        QCOMPARE(prop("enteringError", "text").toString(), m_root->lang().t("login.errNet"));
        shot("entering-error");
        atMinimumSize("entering-error-small");
        for (IptvServer *s : m_f->op.iptvServers())
            s->clearActionFaults();
        click(item("tryAgainButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_root->app().route(), Route::home(), 10000);
    }

    void addingAUserOpensTheFormWithBack()
    {
        m_root->app().signOut(true, false);
        QTRY_COMPARE(shownRoute(), QString("login"));
        QVERIFY(isShown("backButton"));
        atMinimumSize("login-small");
        click(item("backButton"));
        QTRY_COMPARE(shownRoute(), QString("accounts"));
    }
};

int main(int argc, char **argv)
{
    // The account overlays hold the connection test's web view.
    SpeedTestModel::prepareProcess();
    QGuiApplication app(argc, argv);
    TestRootView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_rootview.moc"
