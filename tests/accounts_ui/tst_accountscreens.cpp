/*
 * Loads the real QML through a harness file and works it with mouse, keys and direct changes to
 * the app state, then polls the items by object name until the screen follows. One fixture, one
 * signed-in session and one window serve the whole run, so the tests depend on their order and
 * have to close what they open. The popup test needs the messages still unseen, and the test that
 * closes the speed-test server comes last. Before the first connection test the web engine must
 * not be loaded at all.
 */
#include "appfixture.h"
#include "fonts.h"
#include "messagesui.h"
#include "speedtestmodel.h"
#include "testsupport.h"

#include <QPainter>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Static QML plugins have to be named in the program, or the linker may drop them and the engine
// would not find their types.
Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_AccountsUiPlugin)

// The requests of a web view to go elsewhere, and what its handlers decided
// (they run before any later connection).
class WebRequests : public QObject
{
    Q_OBJECT
public:
    // Finds the view's signals by name at run time, so the test needs none of the web engine's own
    // types. Create it after the view's handlers are connected: slots run in the order of
    // connection, and navigation() has to see the handlers' decision.
    explicit WebRequests(QObject *view)
    {
        const QMetaObject *mo = view->metaObject();
        for (int i = 0; i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Signal || m.parameterCount() != 1)
                continue;
            // Connecting by index skips the check of argument types. It works because the request
            // objects derive from QObject and the slots take them as plain QObject pointers.
            if (m.name() == "navigationRequested")
                QMetaObject::connect(view, i, this, staticMetaObject.indexOfSlot("navigation(QObject*)"));
            else if (m.name() == "newWindowRequested")
                QMetaObject::connect(view, i, this, staticMetaObject.indexOfSlot("window(QObject*)"));
        }
    }
    // Each asked address, with whether it was let through.
    QList<std::pair<QUrl, bool>> navigations;
    int windows = 0;

public slots:
    // Copies the address and the decision out as values, so the list does not depend on how long
    // the request object lives.
    void navigation(QObject *request)
    {
        // Anything but the request's "ignore" (0xFF) lets it through.
        navigations.append({request->property("url").toUrl(), request->property("action").toInt() != 0xFF});
    }
    void window(QObject *) { ++windows; }
};

// The messages, the account dialogs and the connection test in a window under
// Xvfb, against the sample operator and its stand-in speed-test page, with
// screenshots at the default and the minimum window size.
class TestAccountScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Declared after the fixture so that it is destroyed first: its QML objects use what the
    // fixture exposes to them.
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Owned by the engine as its root object, so it must not be deleted here.
    QQuickWindow *window = nullptr;

    // Returns the last visible item of that name, or null if there is none, so the tests also use
    // it to wait for something to go away. Look the item up again after a step that may rebuild
    // the screen instead of keeping the pointer.
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = nullptr;
        for (QQuickItem *i : window->findChildren<QQuickItem *>(QString::fromLatin1(name)))
            if (i->isVisible())
                found = i;
        return found;
    }
    // Sends the click through the window at the item's centre, so whatever lies on top there
    // receives it. An item of 100 x 40 at (200, 300) is clicked at (250, 320).
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF p = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, p.toPoint());
    }
    // Shortcuts answer only in the active window.
    void escape()
    {
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
    }
    QImage shot(const QString &name)
    {
        QTest::qWait(400); // let the fades and slides end
        const QImage img = window->grabWindow();
        // The window width is part of the file name, so the same name taken at 1280 and at 960
        // gives two files.
        if (!img.isNull())
            img.save(QStringLiteral(SHOT_DIR "/screens-%1-%2.png").arg(name).arg(window->width()));
        return img;
    }
    void resize(int w, int h)
    {
        window->resize(w, h);
        // A resize takes effect only once the window system has answered; the short wait after it
        // gives the layout time to follow.
        QTRY_COMPARE(window->size(), QSize(w, h));
        QTest::qWait(100);
    }
    QObject *speedModel() const
    {
        QQuickItem *v = item("speedTestView");
        return v ? v->property("model").value<QObject *>() : nullptr;
    }
    // Empty while there is no view or model yet, so a test can start polling right after it has
    // asked for the connection test.
    QString phase() const
    {
        QObject *m = speedModel();
        return m ? m->property("phaseName").toString() : QString();
    }
    QQuickItem *web() const { return item("speedTestWeb"); }
    // The script runs in the page's own process and this call returns before it has finished.
    // Callers have to poll for its effect.
    void runInPage(const QString &js)
    {
        QVERIFY(QMetaObject::invokeMethod(web(), "runJavaScript", Q_ARG(QString, js)));
    }
    // Gives an empty string if zbarimg cannot be run or finds no code, and the comparison with the
    // link then fails.
    QString decodeQr(const QImage &img)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.png");
        img.save(path);
        QProcess zbar;
        zbar.start("zbarimg", {"--raw", "-q", path});
        zbar.waitForFinished(10000);
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }

    static bool webEngineMapped()
    {
        return TestSupport::mapped("libQt6WebEngineCore");
    }

private slots:
    void initTestCase()
    {
        // The style must be set before any QML that uses Qt Quick Controls is loaded; later
        // changes are ignored.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        f = std::make_unique<AppFixture>();
        QVERIFY(f->started);
        f->op.speedTest().setMode(SpeedTestPage::Mode{});
        const auto signedIn = TestSupport::run(f->app.login("demo", "demo", true));
        QVERIFY(signedIn.ok());
        QTRY_VERIFY(!f->app.inbox().isEmpty()); // the greeting brings the inbox

        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Comes before load(), because the bindings of the harness are evaluated while it loads.
        f->root.expose(engine.get());
        engine->load(QUrl::fromLocalFile(QStringLiteral(HARNESS_QML)));
        // A local file loads synchronously, so an error in the QML shows up here as an empty list
        // of root objects.
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The web engine's libraries come with the connection test's screen
        // alone (connectionTest checks that they do); nothing else loads them.
        QVERIFY(!webEngineMapped());
    }

    void popupWalksThroughTheUnseenMessages()
    {
        QTRY_VERIFY(item("messagePopup"));
        const int queued = int(f->app.unseen(f->app.afterMessages()).size());
        // The test steps on to the second message, so one in the queue would not do.
        QVERIFY(queued >= 2);
        QCOMPARE(item("popupFooter")->property("text").toString(), QStringLiteral("1 of %1").arg(queued));
        shot("popup");
        // Takes the same picture at the minimum size, then goes back to the default that the
        // following steps and tests expect.
        resize(960, 620);
        shot("popup");
        resize(1280, 800);
        click(item("popupNext"));
        QTRY_COMPARE(item("popupFooter")->property("text").toString(), QStringLiteral("2 of %1").arg(queued));
        escape(); // closes the popup: everything queued counts as seen
        QTRY_VERIFY(!item("messagePopup"));
        QVERIFY(f->app.unseen(f->app.afterMessages()).isEmpty());
    }

    void bellOpensTheDrawer()
    {
        QQuickItem *bell = item("bell");
        QVERIFY(bell);
        // The previous test left the messages seen, yet the bell still counts them: seen and
        // unread are kept apart, and opening the drawer is what clears the count.
        QVERIFY(bell->property("count").toInt() >= 2);
        click(bell);
        QTRY_VERIFY(item("drawerList"));
        QCOMPARE(bell->property("count").toInt(), 0);
        shot("drawer");
        resize(960, 620);
        shot("drawer");
        resize(1280, 800);
        escape();
        QTRY_VERIFY(!item("messagesDrawer"));
    }

    void expiredAndQrDialogsStack()
    {
        f->app.markExpired("demo", QDateTime::currentDateTimeUtc().addDays(-2), "Sample Server 1");
        QTRY_VERIFY(item("expiredDialog"));
        shot("expired");
        f->app.showWaQr("demo");
        QTRY_VERIFY(item("qrDialog"));
        resize(960, 620);
        shot("qr");
        resize(1280, 800);
        const QImage img = shot("qr");
        // What is drawn decodes to the renewal link of that user.
        QQuickItem *code = item("qrCode");
        QVERIFY(code);
        // Scene coordinates are used as pixel positions in the grabbed image, which holds at a
        // device pixel ratio of 1. The crop takes 30 pixels more on each side as the light border
        // that a reader needs.
        const QRectF r = code->mapRectToScene(QRectF(0, 0, code->width(), code->height()));
        QImage crop = img.copy(r.toRect().adjusted(-30, -30, 30, 30));
        QCOMPARE(decodeQr(crop), f->app.waLink("demo"));
        click(item("qrOpenWa"));
        // The list of opened links is shared by the whole run, so a test placed before this one
        // must not open a link.
        QCOMPARE(f->links.opened.size(), 1);
        QCOMPARE(f->links.opened.first().toString(QUrl::FullyEncoded), f->app.waLink("demo"));

        escape(); // only the QR dialog goes
        QTRY_VERIFY(!f->app.waQrUser());
        QVERIFY(f->app.expired());
        escape();
        QTRY_VERIFY(!f->app.expired());
        QTRY_VERIFY(!item("expiredDialog"));
    }

    void accountInformation()
    {
        f->app.setShowAccInfo(true);
        QTRY_VERIFY(item("accountInfoDialog"));
        shot("info");
        click(item("infoRenew"));
        // value_or() keeps the comparison valid while no user is set yet, so it can be polled.
        QTRY_COMPARE(f->app.waQrUser().value_or(QString()), QStringLiteral("demo"));
        QVERIFY(!f->app.showAccInfo());
        escape();
        QTRY_VERIFY(!f->app.waQrUser());
    }

    void connectionTest_data()
    {
        // Says whether the page offers the preferred server. If it does not, the test must still
        // finish, with the page's own choice and autoServer set.
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("autoServer");
        QTest::newRow("preferred server") << true << false;
        QTest::newRow("fallback to the page's choice") << false << true;
    }
    void connectionTest()
    {
        QFETCH(bool, listed);
        QFETCH(bool, autoServer);
        SpeedTestPage::Mode mode;
        mode.preferredListed = listed;
        f->op.speedTest().setMode(mode);
        f->app.setSpeedTest(true);
        QTRY_VERIFY(speedModel());
        QTRY_COMPARE_WITH_TIMEOUT(phase(), QStringLiteral("done"), 30000);
        QObject *m = speedModel();
        QCOMPARE(m->property("autoServer").toBool(), autoServer);
        const auto *model = qobject_cast<SpeedTestModel *>(m);
        QVERIFY(model);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(model->result(), (SpeedTest::Result{mode.ping, mode.jitter, mode.download, mode.upload}));
        QCOMPARE(model->verdict(), QStringLiteral("ok"));
        QVERIFY(webEngineMapped());
        // One row takes the pictures; the other would write over the same files.
        if (listed) {
            shot("speedtest");
            resize(960, 620);
            shot("speedtest");
            resize(1280, 800);
        }
        escape();
        QTRY_VERIFY(!f->app.speedTest());
        // Waits for the view itself as well as the flag, since the next row looks it up by name
        // and could otherwise find the old one.
        QTRY_VERIFY(!item("speedTestView"));
    }

    void connectionTestWithNullFigures()
    {
        SpeedTestPage::Mode mode;
        mode.nullFigures = true;
        mode.download = 15;
        f->op.speedTest().setMode(mode);
        f->app.setSpeedTest(true);
        QTRY_COMPARE_WITH_TIMEOUT(phase(), QStringLiteral("done"), 30000);
        const auto *model = qobject_cast<SpeedTestModel *>(speedModel());
        // Null ping and jitter come out as 0 and do not stop the test; download and upload are
        // taken over as they are.
        QCOMPARE(model->result(), (SpeedTest::Result{0, 0, 15, mode.upload}));
        QCOMPARE(model->verdict(), QStringLiteral("warn"));
        shot("speedtest-warn");
        f->app.setSpeedTest(false);
        QTRY_VERIFY(!item("speedTestView"));
    }

    void outsidePageStaysInItsPlace()
    {
        SpeedTestPage::Mode mode;
        mode.measureMs = 60000; // stays on the page while it is poked at
        f->op.speedTest().setMode(mode);
        f->app.setSpeedTest(true);
        QTRY_COMPARE_WITH_TIMEOUT(phase(), QStringLiteral("testing"), 30000);
        const QUrl page = f->op.speedTestUrl();
        QCOMPARE(web()->property("url").toUrl(), page);
        // The page's own scripts cannot reach the program's channel.
        runInPage("document.title = 'reachable:' + window.channelReachable");
        // runInPage() returns nothing, so the page hands its answer out through the title, a
        // property that can be polled.
        QTRY_COMPARE(web()->property("title").toString(), QStringLiteral("reachable:false"));
        // Links to other schemes and new windows go nowhere. The page runs
        // its clicks in order: once the last one has asked for its window,
        // the others have been dealt with, and whatever was asked was refused.
        WebRequests asked(web());
        runInPage("document.getElementById('toFile').click()");
        runInPage("document.getElementById('toData').click()");
        runInPage("document.getElementById('toWindow').click()");
        QTRY_COMPARE_WITH_TIMEOUT(asked.windows, 1, 10000);
        for (const auto &[url, letThrough] : std::as_const(asked.navigations))
            QVERIFY2(!letThrough, qPrintable(url.scheme()));
        QCOMPARE(web()->property("url").toUrl(), page);
        QCOMPARE(window->findChildren<QQuickWindow *>().size(), 0);
        // An ordinary http link still works: the refusals above are not a broken click.
        runInPage("document.getElementById('toOther').click()");
        // Resolving "/other" against the page keeps its scheme, host and port and replaces the
        // path.
        QTRY_COMPARE(web()->property("url").toUrl(), page.resolved(QUrl("/other")));
        f->app.setSpeedTest(false);
        QTRY_VERIFY(!item("speedTestView"));
    }

    // The page never offers its start button: the script gives up after 15 s.
    void noStartButtonGivesAnError()
    {
        SpeedTestPage::Mode mode;
        mode.startButton = false;
        f->op.speedTest().setMode(mode);
        f->app.setSpeedTest(true);
        // Reaching this phase first shows that the page did load, so the error that follows is the
        // script giving up and not a failed load.
        QTRY_COMPARE_WITH_TIMEOUT(phase(), QStringLiteral("testing"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(phase(), QStringLiteral("error"), 30000);
        f->app.setSpeedTest(false);
        QTRY_VERIFY(!item("speedTestView"));
    }

    void closedPortGivesAnError()
    {
        // The fixture is shared and the server is not opened again, so a test that needs the page
        // has to stand before this one.
        f->op.speedTest().server().close();
        f->app.setSpeedTest(true);
        QTRY_COMPARE_WITH_TIMEOUT(phase(), QStringLiteral("error"), 30000);
        shot("speedtest-error");
        escape();
        QTRY_VERIFY(!f->app.speedTest());
    }

    void cleanupTestCase()
    {
        // The engine goes first, while the objects that its QML refers to still exist.
        engine.reset();
        f.reset();
    }
};

int main(int argc, char **argv)
{
    // Qt's web engine wants its set-up done before the application object exists, so this call has
    // to stay first.
    SpeedTestModel::prepareProcess();
    QGuiApplication app(argc, argv);
    // Declared after the application, so it is destroyed before it, together with any window it
    // still holds.
    TestAccountScreens test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accountscreens.moc"
