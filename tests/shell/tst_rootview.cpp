#include "appfixture.h"
#include "fonts.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_AccountsUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_HomePlugin)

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
    // The screen now shown (the old one may still be fading out): its route name.
    QString shownRoute() const
    {
        static const QList<QPair<QString, QString>> screens = {
            {"loginView", "login"}, {"enteringView", "entering"}, {"accountsView", "accounts"},
            {"homeView", "home"},   {"introView", "intro"}};
        QString route;
        for (const auto &[name, r] : screens)
            for (QQuickItem *i : m_window->findChildren<QQuickItem *>(name))
                if (i->isVisible() && i->parentItem() && i->parentItem()->opacity() > 0.99)
                    route = r;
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
    // Types into a text field as a person would.
    void type(QQuickItem *field, const QString &text)
    {
        QVERIFY(field);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTest::keyClicks(m_window, text);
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
        QTRY_COMPARE_WITH_TIMEOUT(m_root->app().route(), Route::login(false), 10000);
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
        m_root->lang().toggle();
        QTRY_COMPARE(m_root->lang().code(), QString("es"));
        QCOMPARE(m_root->app().route(), Route::login(false));
        QTRY_COMPARE(item("signInButton")->property("text").toString(), QString("Entrar"));
        QCOMPARE(item("userField")->property("text").toString(), QString());
        shot("login-es");
        m_root->lang().toggle();
        QTRY_COMPARE(m_root->lang().code(), QString("en"));
        // The old tree goes away once the event loop runs.
        QTRY_COMPARE(m_window->findChildren<QQuickItem *>("userField").size(), 1);
    }

    void badPasswordShowsTheErrorText()
    {
        type(item("userField"), "demo");
        type(item("passwordField"), "nope");
        click(item("signInButton"));
        QTRY_COMPARE_WITH_TIMEOUT(item("loginErrorText")->property("text").toString(),
                                  m_root->lang().t("login.errBad"), 10000);
        QCOMPARE(m_root->app().route(), Route::login(false));
        shot("login-error");
    }

    void signingInLeadsHome()
    {
        type(item("passwordField"), "demo");
        QTest::keyClick(m_window, Qt::Key_Return); // Return in the password field signs in
        QTRY_COMPARE_WITH_TIMEOUT(m_root->app().route(), Route::home(), 10000);
        QTRY_COMPARE(shownRoute(), QString("home"));
        QTRY_VERIFY(item("homeAccount")->property("text").toString().startsWith("demo"));
        QCOMPARE(m_root->accounts().count(), 1);
        shot("home");
    }
};

QTEST_MAIN(TestRootView)
#include "tst_rootview.moc"
