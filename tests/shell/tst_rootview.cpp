#include "appfixture.h"
#include "fonts.h"
#include "storage.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_AccountsUiPlugin)

// The window as a person meets it, against the sample operator: the intro,
// the login form, signing in, and a change of language on the way.
class TestRootView : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> m_f;
    AppRoot *m_root = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    // The placeholder of the screen now shown (the old one may still be fading out).
    QString shownRoute() const
    {
        QString route;
        for (QQuickItem *i : m_window->findChildren<QQuickItem *>("placeholderRoute"))
            if (i->isVisible() && i->parentItem() && i->parentItem()->parentItem()
                && i->parentItem()->parentItem()->opacity() > 0.99)
                route = i->property("text").toString();
        return route;
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF p = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, p.toPoint());
    }
    void shot(const QString &name)
    {
        QTest::qWait(450); // let the fade end
        const QImage img = m_window->grabWindow();
        QVERIFY(!img.isNull());
        QVERIFY(img.save(QStringLiteral(SHOT_DIR "/rootview-%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        m_f = std::make_unique<AppFixture>();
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
        QTRY_COMPARE_WITH_TIMEOUT(m_root->app().route(), Route::login(false), 5000);
        QTRY_COMPARE(shownRoute(), QString("login"));
        QVERIFY(m_root->remote().loaded()); // the intro refreshed the configuration
        shot("login-en");
    }

    void aLanguageChangeKeepsTheRouteAndDropsTyping()
    {
        QQuickItem *user = item("userField");
        QVERIFY(user);
        user->setProperty("text", "typed");
        QCOMPARE(item("signInButton")->property("text").toString(), QString("Sign in"));
        click(item("languageButton"));
        QTRY_COMPARE(m_root->lang().code(), QString("es"));
        QCOMPARE(m_root->app().route(), Route::login(false));
        QTRY_COMPARE(item("signInButton")->property("text").toString(), QString("Entrar"));
        QCOMPARE(item("userField")->property("text").toString(), QString());
        shot("login-es");
        click(item("languageButton"));
        QTRY_COMPARE(m_root->lang().code(), QString("en"));
        // The old tree goes away once the event loop runs.
        QTRY_COMPARE(m_window->findChildren<QQuickItem *>("userField").size(), 1);
    }

    void badPasswordShowsTheErrorText()
    {
        item("userField")->setProperty("text", "demo");
        item("passwordField")->setProperty("text", "nope");
        click(item("signInButton"));
        QTRY_COMPARE_WITH_TIMEOUT(item("loginError")->property("text").toString(),
                                  m_root->lang().t("login.errBad"), 10000);
        QCOMPARE(m_root->app().route(), Route::login(false));
        shot("login-error");
    }

    // With a cached catalog, the first frame of home already shows its count.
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
        bool countOnFirstFrame = false;
        const QRegularExpression count("20[.,\\s\\x{00a0}]?000");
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
                if (count.match(i->property("text").toString()).hasMatch())
                    countOnFirstFrame = true;
                items << i->childItems();
            }
        });
        item("passwordField")->setProperty("text", "demo");
        click(item("signInButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_root->app().route(), Route::home(), 10000);
        QTRY_COMPARE(shownRoute(), QString("home"));
        disconnect(conn);
        QCOMPARE(homeFrames, 1);
        QVERIFY(countOnFirstFrame);
        QTRY_VERIFY(item("homeAccount")->property("text").toString().startsWith("demo"));
        QCOMPARE(m_root->accounts().count(), 1);
        shot("home");
    }
};

int main(int argc, char **argv)
{
    // The account overlays hold the connection test's web view.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestRootView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_rootview.moc"
